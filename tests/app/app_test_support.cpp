/*
 * Keeps a list of the timers that onNextModal polls with, and gives tests a wait loop that keeps
 * Qt's events flowing. cancelModalActions deletes the pollers still alive; a QPointer turns into
 * null once its timer is gone, and deleting null does nothing.
 */
#include "app_test_support.h"

#include <QElapsedTimer>
#include <QPointer>

#include "common/net_text.h"

namespace ksw::test {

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
        // Events are handled between checks, so dialogs open, queued signals arrive and pollers
        // fire while the test waits.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace ksw::test
