#pragma once
// Helpers of the desktop program's tests: a prompter with pre-set answers, a way to act on the
// next modal dialog, and records of every family.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/prompter.h"
#include "discovery/device_record.h"
#include "support/test_records.h"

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

// Keeps the pollers of onNextModal, so that a test that ends before its dialog appeared can
// drop them (they refer to the test's own variables).
QTimer* newModalPoller();
void cancelModalActions();

// Calls act with the next modal dialog of type T once it is the active modal widget; gives up
// after timeoutMs. Returns at once: the dialog is usually opened after this call.
template <typename T>
void onNextModal(std::function<void(T*)> act, int timeoutMs = 30000) {
    QTimer* timer = newModalPoller();
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, started, timeoutMs] {
        *started += 20;
        if (T* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        } else if (*started > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Processes events until done() holds or timeoutMs passed; true when it held.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);


}  // namespace ksw::test
