#include "app/application.h"

#include <QApplication>
#include <QTimer>

#include "app/gui_prompter.h"
#include "app/main_frame.h"
#include "platform/pinning.h"
#include "platform/settings.h"

namespace ksw {

int runGuiApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(kAppTitle);
    MessageBoxPrompter boxes;
    ScopedPrompter usingBoxes(boxes);
    UiThreadNotifier uiNotifier;
    ScopedNotifier usingUiThread(uiNotifier);

    DeviceTable document;
    ListServices services;
    services.settingsPath = defaultSettingsPath();
    MainFrame frame(document, services);
    frame.show();
    if (!pinningAvailable()) {
        // Said once, after the window is up.
        QTimer::singleShot(0, &frame, [] { showMessage(MessageIcon::Warning, pinningUnavailableNotice()); });
    }
    return app.exec();
}

}  // namespace ksw
