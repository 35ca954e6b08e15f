// The configuration file commands without a network: their file dialogs, and the import
// dialog over a file that stops the run before any device is touched.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/main_frame.h"
#include "app_test_support.h"
#include "config/ui/import_file_dialog.h"
#include "support/scratch_dir.h"

namespace ksw {
namespace {

namespace fs = std::filesystem;

// Fails the test if the run reaches a device.
class UnreachedOperations : public ImportOperations {
public:
    void pinPath(const DeviceRecord&) override { ++calls; }
    void unpinPath(const DeviceRecord&) override { ++calls; }
    int importSwitch(const DeviceRecord&, DeviceRecord&, const fs::path&) override { return ++calls, -1; }
    int importVideoServer(const DeviceRecord&, const fs::path&) override { return ++calls, -1; }
    // Each override raises calls, and the test expects it to stay zero.
    int calls = 0;
};

// No network and no plant: only the prompter, the notifier and a scratch directory.
class ConfigFileTest : public ::testing::Test {
protected:
    void TearDown() override { test::cancelModalActions(); }

    test::ScriptedPrompter prompter_;
    ScopedPrompter using_{prompter_};
    ScopedNotifier notifying_{prompter_};
    test::ScratchDir dir_;
};

TEST_F(ConfigFileTest, FileDialogsOfBothCommandsAndTheirCancel) {
    struct Case {
        Command command;
        QFileDialog::AcceptMode mode;
        QFileDialog::FileMode fileMode;
    };
    // Export asks for any file name to save; Import asks for an existing file to open.
    const Case cases[] = {{Command::ExportConfig, QFileDialog::AcceptSave, QFileDialog::AnyFile},
                          {Command::ImportConfig, QFileDialog::AcceptOpen, QFileDialog::ExistingFile}};
    DeviceTable table;
    table.append(test::makeRecord(0x6008, "192.0.2.10", 0x10));
    ListServices services;
    services.pinner = std::make_shared<RecordingPathPinner>();
    services.settingsPath = dir_ / "kswcfg.ini";
    MainFrame frame(table, services);
    frame.show();
    // The list is rebuilt from the one-record table, which the commands are run against.
    frame.listView()->rebuildRows();
    for (const Case& c : cases) {
        bool seen = false;
        test::onNextModal<QFileDialog>([&](QFileDialog* d) {
            seen = true;
            EXPECT_EQ(d->acceptMode(), c.mode);
            EXPECT_EQ(d->fileMode(), c.fileMode);
            EXPECT_EQ(d->nameFilters(), (QStringList{"ini files (*.ini)", "All files (*)"}));
            EXPECT_EQ(d->defaultSuffix(), "ini");
            // Overwrite confirmation stays on for both commands.
            EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
            d->reject();
        });
        ASSERT_TRUE(frame.commandAction(c.command)->isEnabled()) << int(c.command);
        frame.commandAction(c.command)->trigger();
        EXPECT_TRUE(seen) << int(c.command);
        // Cancel ends the command: no message, no import dialog.
        EXPECT_TRUE(prompter_.messages().empty()) << int(c.command);
        // No modal dialog is left once a cancelled command has returned.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(ConfigFileTest, ImportDialogStopsAtAFileWithoutTheHeader) {
    const fs::path file = dir_ / "notes.ini";
    // The header lacks the " File" that a real export's header line has.
    std::ofstream(file) << "[Kestrelwire Server Configuration]\r\nModelName\tKSW-508\r\n";
    UnreachedOperations operations;
    ImportFileDialog dialog(file, {test::makeRecord(0x3508, "192.0.2.10", 0x10), test::makeRecord(0x3508, "192.0.2.11", 0xAB)},
                       operations);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Import Configuration");
    QTreeWidget* list = dialog.list();
    EXPECT_EQ(list->headerItem()->text(0), "MAC Address");
    EXPECT_EQ(list->headerItem()->text(1), "Progress");
    EXPECT_EQ(list->columnWidth(0), 120);
    EXPECT_EQ(list->columnWidth(1), 250);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "02:4B:53:00:00:AB");
    EXPECT_EQ(list->topLevelItem(1)->textAlignment(1), int(Qt::AlignCenter));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // Rejecting while the run is busy is ignored; the dialog stays open.
    dialog.reject();  // there is no cancel of the run as a whole
    EXPECT_TRUE(dialog.isVisible());

    // The run stops by itself at the bad header.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.running(); }));
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, "File format error.");
    EXPECT_EQ(prompter_.messages()[0].icon, MessageIcon::Error);
    // No row moved past its first text, because no device was reached.
    for (int row = 0; row < 2; ++row) EXPECT_EQ(list->topLevelItem(row)->text(1), "Wait..");
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(operations.calls, 0);
    // Once the run has stopped, the same reject closes the dialog.
    dialog.reject();  // the close box ends the stopped run
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace ksw
