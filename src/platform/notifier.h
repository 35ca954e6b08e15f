#pragma once
// The seam for the few messages that operations raise themselves (route helpers, the
// converter's warnings, ...). The GUI shows a message box on the UI thread, the CLI prints
// to stderr, tests record what was said.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ksw {

enum class MessageIcon { None, Error, Warning, Information };

struct Message {
    MessageIcon icon = MessageIcon::None;
    std::string caption;  // empty: the system's caption "Search Utility"
    std::string text;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // May be called from any thread.
    virtual void notify(const Message& message) = 0;
};

// The process-wide notifier. Until one is installed, messages go to stderr.
Notifier& notifier();
// Installs a notifier (not owned; nullptr restores the default) and returns the previous one.
Notifier* setNotifier(Notifier* next);

inline void notifyError(const std::string& text) { notifier().notify({MessageIcon::Error, {}, text}); }

// Notifier that prints "caption: text" lines to stderr.
class StderrNotifier : public Notifier {
public:
    void notify(const Message& message) override;
};

// Notifier that keeps every message, for tests. Thread-safe.
class RecordingNotifier : public Notifier {
public:
    void notify(const Message& message) override;
    std::vector<Message> messages() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

// Installs a notifier for the lifetime of the guard.
class ScopedNotifier {
public:
    explicit ScopedNotifier(Notifier& n) : previous_(setNotifier(&n)) {}
    ~ScopedNotifier() { setNotifier(previous_); }
    ScopedNotifier(const ScopedNotifier&) = delete;
    ScopedNotifier& operator=(const ScopedNotifier&) = delete;

private:
    Notifier* previous_;
};

}  // namespace ksw
