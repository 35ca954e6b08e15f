#include "app/application.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "app/gui_prompter.h"
#include "app/main_frame.h"
#include "platform/exit_cleanup.h"
#include "platform/pinning.h"
#include "platform/settings.h"

namespace ksw {

int runGuiApplication(int argc, char** argv) {
    // SIGINT or SIGTERM quits as the menu's Exit does; a second one ends the program at once,
    // also cleaning up.
    StopOnSignal interrupt;
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(kAppTitle);
        MessageBoxPrompter boxes;
        ScopedPrompter usingBoxes(boxes);
        UiThreadNotifier uiNotifier;
        ScopedNotifier usingUiThread(uiNotifier);
        QSocketNotifier signalled(interrupt.fd(), QSocketNotifier::Read);
        QObject::connect(&signalled, &QSocketNotifier::activated, &app, [&] {
            signalled.setEnabled(false);
            QCoreApplication::exit(128 + interrupt.signalNumber());  // leaves every event loop, modal ones too
        });

        DeviceTable document;
        ListServices services;
        services.settingsPath = defaultSettingsPath();
        MainFrame frame(document, services);
        frame.show();
        if (!pinningAvailable()) {
            // Said once, after the window is up.
            QTimer::singleShot(0, &frame, [] { showMessage(MessageIcon::Warning, pinningUnavailableNotice()); });
        }
        status = app.exec();
    }  // the window is gone, its dialogs' workers joined, the list view has unpinned its records
    // Batch pins of addresses the list no longer holds, and anything else still pinned.
    cleanUpBeforeExit();
    return status;
}

}  // namespace ksw
