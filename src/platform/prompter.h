#pragma once
// The one seam for every message box and Yes/No question of the program. The GUI installs a
// prompter that shows message boxes; tests install one that records the messages and gives
// pre-set answers, so that modal flows run unattended.

#include <string>

#include "platform/notifier.h"

namespace ksw {

// The caption of every message box.
constexpr const char* kAppTitle = "Search Utility";

class Prompter : public Notifier {
public:
    // A question with Yes and No buttons; true for Yes. Asked on the UI thread only.
    virtual bool ask(const Message& question) = 0;
};

// The process-wide prompter. Until one is installed, messages go to stderr and every
// question is answered No.
Prompter& prompter();
// Installs a prompter (not owned; nullptr restores the default) and returns the previous one.
Prompter* setPrompter(Prompter* next);

class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& p) : previous_(setPrompter(&p)) {}
    ~ScopedPrompter() { setPrompter(previous_); }
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* previous_;
};

inline void showMessage(MessageIcon icon, const std::string& text) { prompter().notify({icon, {}, text}); }
inline bool askYesNo(const std::string& text, MessageIcon icon = MessageIcon::None) {
    return prompter().ask({icon, {}, text});
}

}  // namespace ksw
