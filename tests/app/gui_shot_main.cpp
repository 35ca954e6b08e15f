// kswcfg-gui-shot FILE: opens the main window on this host's networks (run it on the test
// network's workstation, as scripts/demo --screenshot does), runs a broadcast search, puts the
// focus on the KSW-726 if one was found, and saves the window as a PNG image. Messages the
// program would show are printed instead. Exit status 0 when the image was written.

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "app/main_frame.h"
#include "platform/prompter.h"
#include "platform/settings.h"

namespace {

class PrintingPrompter : public ksw::Prompter {
public:
    void notify(const ksw::Message& message) override { std::fprintf(stderr, "kswcfg-gui-shot: %s\n", message.text.c_str()); }
    bool ask(const ksw::Message& question) override {
        notify(question);
        return false;
    }
};

void focusFirstKsw726(ksw::MainFrame& frame, const ksw::DeviceTable& table) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (!ksw::isKsw726(table.at(i).modelId)) continue;
        ksw::KswListView* list = frame.listView();
        list->selectionModel()->setCurrentIndex(list->model()->index(static_cast<int>(i), 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->handleSelection();
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kswcfg-gui-shot FILE.png\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrintingPrompter printing;
    ksw::ScopedPrompter usingPrinting(printing);
    ksw::DeviceTable table;
    ksw::ListServices services;
    services.search.quietMs = 2000;
    // A settings file of this run's own, gone when it ends.
    QTemporaryDir settingsDir;
    services.settingsPath = std::filesystem::path(settingsDir.path().toStdString()) / "kswcfg.ini";
    ksw::MainFrame frame(table, services);
    frame.show();
    int status = 1;
    QTimer::singleShot(0, [&] {
        frame.commandAction(ksw::Command::BroadcastSearch)->trigger();
        focusFirstKsw726(frame, table);
        QApplication::processEvents();
        status = frame.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
        std::fprintf(stderr, "kswcfg-gui-shot: %zu devices listed; %s %s\n", table.size(),
                     status == 0 ? "saved" : "could not save", argv[1]);
        app.quit();
    });
    app.exec();
    return status;
}
