#pragma once
// A prompter for tests: keeps every message and question, and answers questions from a queue.

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/prompter.h"

namespace ksw::test {

// Records every message and question; answers questions from a queue (No when it is empty).
class ScriptedPrompter : public Prompter {
public:
    void notify(const Message& message) override;
    bool ask(const Message& question) override;

    void answerNext(bool yes);
    std::vector<Message> messages() const;
    std::vector<Message> questions() const;
    std::vector<std::thread::id> messageThreads() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    std::vector<Message> questions_;
    std::vector<std::thread::id> threads_;
    std::deque<bool> answers_;
};

}  // namespace ksw::test
