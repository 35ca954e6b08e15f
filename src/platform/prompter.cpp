/*
 * Holds the process's current Prompter in an atomic pointer, falling back to a stderr prompter
 * that prints each question and answers no.
 */
#include "platform/prompter.h"

#include <atomic>

namespace ksw {

namespace {

class StderrPrompter : public Prompter {
public:
    void notify(const Message& message) override { StderrNotifier().notify(message); }
    bool ask(const Message& question) override {
        notify(question);
        return false;
    }
};

StderrPrompter gDefault;
std::atomic<Prompter*> gCurrent{nullptr};

}  // namespace

Prompter& prompter() {
    Prompter* current = gCurrent.load();
    return current ? *current : gDefault;
}

// Returns the previous prompter so the caller can put it back; passing nullptr brings back the
// default.
Prompter* setPrompter(Prompter* next) { return gCurrent.exchange(next); }

}  // namespace ksw
