#include "app_test_support.h"

#include <QElapsedTimer>
#include <QPointer>

#include "common/net_text.h"

namespace ksw::test {

void ScriptedPrompter::notify(const Message& message) {
    std::lock_guard guard(mutex_);
    messages_.push_back(message);
    threads_.push_back(std::this_thread::get_id());
}

bool ScriptedPrompter::ask(const Message& question) {
    std::lock_guard guard(mutex_);
    questions_.push_back(question);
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

void ScriptedPrompter::clear() {
    std::lock_guard guard(mutex_);
    messages_.clear();
    questions_.clear();
    threads_.clear();
}

namespace {
std::vector<QPointer<QTimer>> gPollers;
}  // namespace

QTimer* newModalPoller() {
    auto* timer = new QTimer(qApp);
    gPollers.emplace_back(timer);
    return timer;
}

void cancelModalActions() {
    for (QPointer<QTimer>& timer : gPollers) delete timer.data();
    gPollers.clear();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace ksw::test
