// The Upgrade Firmware dialog and the Firmware menu's commands on the offscreen platform,
// against simulated switches on loopback (no paths pinned).

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/main_frame.h"
#include "app_test_support.h"
#include "firmware/ui/upgrade_firm_dialog.h"
#include "firmware_test_support.h"

namespace ksw {
namespace {

using namespace fwtest;

// The question asked once an upgrade dialog closes; the menu test answers it with no.
constexpr const char* kRefresh = "Do you want to refresh the Video or Kestrel Wire Server information ?";

// The scoped members take prompter_ by reference, so it is declared first and built before them;
// questions and messages from the code under test are recorded there. TearDown drops any handlers
// queued by onNextModal, so one left over cannot catch the next test's dialog.
class UpgradeDialogTest : public ::testing::Test {
protected:
    void TearDown() override { test::cancelModalActions(); }
    test::ScriptedPrompter prompter_;
    ScopedPrompter using_{prompter_};
    ScopedNotifier notifying_{prompter_};
    NoPathPinner pinner_;
    ImageFolder folder_;
};

TEST_F(UpgradeDialogTest, RowsFollowTheSessionAndTheButtonBecomesClose) {
    SimDeviceConfig sw = flashSwitch("127.81.40.2");
    sw.flash.writeMs = 10;
    SimPlant plant({sw});
    // One entry in the session, so the dialog shows one row, keyed by the switch's MAC.
    auto session = std::make_unique<UpgradeSession>(DeviceContext{quickTimeouts(500), pinner_, prompter_});
    session->addEntry(recordOf(sw), kUploadFirmware, folder_.write("a.rom", imageBytes(20000)));
    CUpgradeFirm dialog(std::move(session));
    EXPECT_EQ(dialog.windowTitle(), "Upgrade Firmware");
    QTreeWidget* list = dialog.list();
    EXPECT_EQ(list->headerItem()->text(0), "MAC Address");
    EXPECT_EQ(list->headerItem()->text(1), "Progress");
    EXPECT_EQ(list->columnWidth(0), 100);
    EXPECT_EQ(list->columnWidth(1), 300);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "02:4B:53:00:10:01");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Wait..");
    EXPECT_EQ(list->topLevelItem(0)->textAlignment(1), int(Qt::AlignCenter));
    EXPECT_EQ(dialog.button()->text(), "Cancel");
    dialog.show();
    // The button switches from "Cancel" to "Close" only once the session's upload has ended, and
    // by then the row must read "Done".
    ASSERT_TRUE(test::waitUntil([&] { return dialog.button()->text() == "Close"; }));
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Done");
    dialog.button()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(plant.sim.switchState(0).flash.images, 1u);
}

TEST_F(UpgradeDialogTest, CancelStopsARunningUploadAtOnce) {
    SimDeviceConfig sw = flashSwitch("127.81.41.2");
    // A 120-second write keeps the upload in its final wait, shown as "Save Firmware..."; the
    // click must return within 1000 ms and leave the session finished.
    sw.flash.writeMs = 120000;
    SimPlant plant({sw});
    auto session = std::make_unique<UpgradeSession>(DeviceContext{ChannelTimeouts{}, pinner_, prompter_});
    session->addEntry(recordOf(sw), kUploadFirmware, folder_.write("a.rom", imageBytes(5000)));
    CUpgradeFirm dialog(std::move(session));
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.list()->topLevelItem(0)->text(1).startsWith("Save Firmware"); }));
    const int64_t start = steadyMs();
    dialog.button()->click();
    EXPECT_LT(steadyMs() - start, 1000);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.session().finished());
}

TEST_F(UpgradeDialogTest, FirmwareMenuCommandsChooseTheImageAndUploadWithTheirCode) {
    SimDeviceConfig sw = flashSwitch("127.81.42.2");
    sw.flash.writeMs = 10;
    SimDeviceConfig video = videoServer("127.81.42.3");
    SimPlant plant({sw, video});
    DeviceTable table;
    table.append(recordOf(sw));
    table.append(recordOf(plant.sim.device(1)));
    ListServices services;
    services.pinner = std::make_shared<NoPathPinner>();
    services.timeouts = quickTimeouts(500);
    MainFrame frame(table, services);
    frame.show();
    frame.listView()->rebuildRows();  // the first row selected
    KswListView* view = frame.listView();
    const auto fb = folder_.write("FB.bin", imageBytes(4099));

    // With the video server selected too, BIOS and FB.bin are off; Upgrade and Nova30 stay on.
    view->selectAll();
    EXPECT_TRUE(view->isCommandEnabled(Command::Upgrade));
    EXPECT_TRUE(view->isCommandEnabled(Command::Nova30));
    EXPECT_FALSE(view->isCommandEnabled(Command::Bios));
    EXPECT_FALSE(view->isCommandEnabled(Command::FbBin));
    view->clearSelection();
    // After the selection is cleared, rebuildRows selects the first row, the switch alone, which
    // enables FbBin.
    view->rebuildRows();
    ASSERT_TRUE(view->isCommandEnabled(Command::FbBin));

    struct Case {
        Command command;
        QStringList filters;
        const char* suffix;
    };
    const Case cases[] = {{Command::Upgrade, {"Rom files (*.rom)", "All files (*)"}, "rom"},
                          {Command::Bios, {"Rom files (*.rom)", "All files (*)"}, "rom"},
                          {Command::FbBin, {"Rom files (*.bin)", "All files (*)"}, "bin"},
                          {Command::Nova30, {"Nova30 files (*.n30)", "All files (*)"}, "n30"}};
    // Each command opens a file dialog for one existing file with its own filters and default
    // suffix; rejecting it must end the command before any question is asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.command));
        test::onNextModal<QFileDialog>([&](QFileDialog* d) {
            EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(d->nameFilters(), c.filters);
            EXPECT_EQ(d->defaultSuffix(), c.suffix);
            d->reject();
        });
        view->runCommand(c.command);
        EXPECT_TRUE(prompter_.questions().empty());  // a cancelled file dialog ends the command
    }

    test::onNextModal<QFileDialog>([&](QFileDialog* d) {
        // Typed, as selectFile() leaves the name field alone while it has the focus.
        d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(fb.string()));
        static_cast<QDialog*>(d)->accept();
    });
    // The upgrade dialog that follows is waited on until its upload is done, then closed with its
    // button.
    test::onNextModal<CUpgradeFirm>([&](CUpgradeFirm* d) {
        ASSERT_TRUE(test::waitUntil([&] { return d->button()->text() == "Close"; }));
        EXPECT_EQ(d->list()->topLevelItem(0)->text(1), "Done");
        d->button()->click();
    });
    // No refresh is wanted, so the command ends after the single refresh question.
    prompter_.answerNext(false);
    view->runCommand(Command::FbBin);
    ASSERT_EQ(prompter_.questions().size(), 1u);
    EXPECT_EQ(prompter_.questions()[0].text, kRefresh);
    const SimFlashState flash = plant.sim.switchState(0).flash;
    EXPECT_EQ(flash.lastCode, kUploadFbBin);
    EXPECT_TRUE(flash.checksumOk);

    // One inaccessible row among the selected: its message, and no upload at all.
    table.at(1).flags |= kFlagInaccessible;
    view->selectAll();
    const uint64_t requests = plant.sim.switchState(0).flash.requests;
    view->runCommand(Command::Upgrade);
    ASSERT_FALSE(prompter_.messages().empty());
    EXPECT_EQ(prompter_.messages().back().text, "02:4B:53:00:10:02 is not accessable!");
    EXPECT_EQ(plant.sim.switchState(0).flash.requests, requests);
}

}  // namespace
}  // namespace ksw
