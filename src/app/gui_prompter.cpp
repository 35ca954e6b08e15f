/*
 * Implements the message seam with QMessageBox. notify and ask share runBox, which picks the
 * caption and icon and runs the box modally over the active window. UiThreadNotifier decides by
 * thread: on the UI thread the process prompter shows the message at once, otherwise the call is
 * queued to the application object's thread.
 */
#include "app/gui_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace ksw {

namespace {

QMessageBox::Icon iconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int runBox(const Message& message, QMessageBox::StandardButtons buttons) {
    // An empty caption falls back to the program title.
    const char* caption = message.caption.empty() ? kAppTitle : message.caption.c_str();
    QMessageBox box(iconOf(message.icon), QString::fromUtf8(caption), QString::fromUtf8(message.text), buttons,
                    QApplication::activeWindow());
    // A box raised in the middle of work that shows the wait cursor is the operator's turn.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    // Overrides stack in Qt, so this pushes an arrow above the wait cursor and the restore below
    // pops only the arrow.
    if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (waiting) QApplication::restoreOverrideCursor();
    return answer;
}

}  // namespace

void MessageBoxPrompter::notify(const Message& message) { runBox(message, QMessageBox::Ok); }

bool MessageBoxPrompter::ask(const Message& question) {
    return runBox(question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void UiThreadNotifier::notify(const Message& message) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no UI thread to queue to, so the message goes
    // straight to the prompter.
    if (!app || QThread::currentThread() == app->thread()) {
        prompter().notify(message);
        return;
    }
    // The lambda holds its own copy of the message, so the caller's message may be gone by the
    // time the queued call runs.
    QMetaObject::invokeMethod(app, [message] { prompter().notify(message); }, Qt::QueuedConnection);
}

}  // namespace ksw
