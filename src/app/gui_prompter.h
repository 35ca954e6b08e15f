#pragma once
// The GUI's side of the message seam: message boxes captioned "Search Utility", and the
// notifier that brings messages raised on worker threads over to the UI thread.

#include "platform/prompter.h"

class QWidget;

namespace ksw {

// Shows every message and question as a modal QMessageBox over the active window.
class MessageBoxPrompter : public Prompter {
public:
    void notify(const Message& message) override;
    bool ask(const Message& question) override;
};

// The process notifier of the GUI: a message from the UI thread goes to the prompter at once;
// one from another thread is queued to the UI thread and shown there. Queued, not blocking: a
// worker must never wait for the UI thread, which may itself be waiting for that worker.
class UiThreadNotifier : public Notifier {
public:
    void notify(const Message& message) override;
};

}  // namespace ksw
