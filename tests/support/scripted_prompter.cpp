/*
 * Keeps each notification with the thread it arrived on, and each question, all under one mutex,
 * and answers questions from a queue that a test fills ahead with answerNext. The getters return
 * copies, so a test can read them while other threads go on calling in.
 */
#include "support/scripted_prompter.h"

namespace ksw::test {

void ScriptedPrompter::notify(const Message& message) {
    std::lock_guard guard(mutex_);
    messages_.push_back(message);
    // Stored beside the message at the same index, so a test can check which thread each
    // notification came from.
    threads_.push_back(std::this_thread::get_id());
}

bool ScriptedPrompter::ask(const Message& question) {
    std::lock_guard guard(mutex_);
    questions_.push_back(question);
    // With nothing queued the answer is No.
    if (answers_.empty()) return false;
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

void ScriptedPrompter::answerNext(bool yes) {
    std::lock_guard guard(mutex_);
    answers_.push_back(yes);
}

std::vector<Message> ScriptedPrompter::messages() const {
    std::lock_guard guard(mutex_);
    return messages_;
}

std::vector<Message> ScriptedPrompter::questions() const {
    std::lock_guard guard(mutex_);
    return questions_;
}

std::vector<std::thread::id> ScriptedPrompter::messageThreads() const {
    std::lock_guard guard(mutex_);
    return threads_;
}

// Queued answers stay; only the records are emptied.
void ScriptedPrompter::clear() {
    std::lock_guard guard(mutex_);
    messages_.clear();
    questions_.clear();
    threads_.clear();
}

}  // namespace ksw::test
