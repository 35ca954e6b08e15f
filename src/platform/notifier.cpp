/*
 * Selects the process-wide notifier, an installed one or else a stderr fallback, and provides the
 * stderr and mutex-guarded recording implementations.
 */
#include "platform/notifier.h"

#include <atomic>
#include <cstdio>

namespace ksw {

namespace {
StderrNotifier defaultNotifier;
std::atomic<Notifier*> installed{nullptr};
}  // namespace

Notifier& notifier() {
    Notifier* n = installed.load();
    // Looked up on every call, so a notifier installed later takes effect at once.
    return n ? *n : defaultNotifier;
}

// Returning the previous notifier lets nested ScopedNotifier guards restore it in reverse order.
Notifier* setNotifier(Notifier* next) { return installed.exchange(next); }

void StderrNotifier::notify(const Message& message) {
    const std::string& caption = message.caption.empty() ? std::string("Search Utility") : message.caption;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), message.text.c_str());
}

void RecordingNotifier::notify(const Message& message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
}

std::vector<Message> RecordingNotifier::messages() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller reads it without holding the lock.
    return messages_;
}

void RecordingNotifier::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

}  // namespace ksw
