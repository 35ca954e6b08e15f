#pragma once
// Helpers of the desktop program's tests: a way to act on the next modal dialog; the prompter
// with pre-set answers and the records come from the shared test support.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/scripted_prompter.h"
#include "discovery/device_record.h"
#include "support/test_records.h"

namespace ksw::test {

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
