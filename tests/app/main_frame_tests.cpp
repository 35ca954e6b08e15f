// The main window and the device list without a network: menus, toolbar, status bar, command
// routing, sorting, selection handling, the settings file, the message seam and a screenshot.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <fstream>

#include "app/about_dialog.h"
#include "app/gui_prompter.h"
#include "app/ksw_info_view.h"
#include "app/main_frame.h"
#include "app_test_support.h"
#include "common/net_text.h"
#include "platform/settings.h"
#include "protocol/ui/eot_flag_dialog.h"
#include "support/scratch_dir.h"

namespace ksw {
namespace {

// Lines of a menu: item texts, "-" for a separator.
std::vector<std::string> menuLines(const QMenu* menu) {
    std::vector<std::string> lines;
    // Separators become "-", so an expected list shows exactly where each group ends.
    for (const QAction* action : menu->actions()) lines.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return lines;
}

// Each test gets a fresh scratch settings file, a recording pinner in place of route and ARP
// changes, and a URL opener that only records, so nothing leaves the process.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        services_.pinner = pinner_;  // no test network here: the host's tables stay untouched
        services_.settingsPath = dir_ / "kswcfg.ini";
        services_.openUrl = [this](const std::string& url) { urls_.push_back(url); };
    }
    void TearDown() override {
        test::cancelModalActions();
    }

    // The frame over the table as a search would have left it.
    std::unique_ptr<MainFrame> frameWith(std::vector<DeviceRecord> records) {
        // The records go into the table before the frame exists, and rebuildRows then makes the
        // list show them, as after a search.
        for (const auto& r : records) table_.append(r);
        auto frame = std::make_unique<MainFrame>(table_, services_);
        frame->show();
        frame->listView()->rebuildRows();
        return frame;
    }

    // prompter_ is declared before using_, so it is built first and destroyed last. The scoped
    // prompter never outlives the prompter it installs.
    test::ScriptedPrompter prompter_;
    ScopedPrompter using_{prompter_};
    test::ScratchDir dir_;
    // A shared pointer lets services_ hold the same recorder the tests read back.
    std::shared_ptr<RecordingPathPinner> pinner_ = std::make_shared<RecordingPathPinner>();
    ListServices services_;
    DeviceTable table_;
    std::vector<std::string> urls_;
};

// A "&" in a title marks the keyboard mnemonic and is part of the text compared.
TEST_F(MainFrameTest, MenusOfferEveryCommandButTheHiddenFive) {
    auto frame = frameWith({});
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> menus;
    for (QAction* a : frame->menuBar()->actions()) {
        titles.push_back(a->text().toStdString());
        menus.push_back(menuLines(a->menu()));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"&List Server", "&Firmware", "&Configuration", "Co&nvert", "&View", "&Help"}));
    const std::vector<std::vector<std::string>> expected = {
        {"&Broadcast Search", "&Specify IP Address", "-", "E&xit"},
        {"&Upgrade"},
        {"&Modify IP Address", "-", "&Export Configuration", "&Import Configuration", "-", "&Change password", "&Unlock",
         "-", "&Web Console", "-", "Set Default"},
        {"&Convert to AVI "},
        {"&Toolbar", "&Status Bar"},
        {"&About Configurator..."},
    };
    EXPECT_EQ(menus, expected);
    // The hidden commands keep their handlers behind actions that no menu shows.
    EXPECT_EQ(frame->commandAction(Command::SetEotFlag)->text(), "Set EOT Flag");
    EXPECT_EQ(frame->windowTitle(), kDisplayName);
}

TEST_F(MainFrameTest, ToolbarStatusBarAndSplitter) {
    auto frame = frameWith({});
    std::vector<std::string> buttons;
    for (QAction* a : frame->commandBar()->actions())
        buttons.push_back(a->isSeparator() ? "-" : a->toolTip().toStdString() + (a->isVisible() ? "" : " (hidden)"));
    EXPECT_EQ(buttons, (std::vector<std::string>{"Broadcast Search", "Specify by IP Address", "-", "Upgrade Firmware", "-",
                                                 "Modify IP Address", "-", "Change Password", "Unlock", "-", "Import",
                                                 "Export", "-", "Web Console", "Set EOT Flag (hidden)", "-",
                                                 "Convert Files"}));
    EXPECT_EQ(frame->commandAction(Command::BroadcastSearch)->statusTip(),
              "Broadcast search for all the Device Servers on loacl LAN");
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Ready");
    frame->statusBar()->showMessage("Modify IP Address");
    // Clearing a temporary message brings back "Ready", not an empty bar.
    frame->statusBar()->clearMessage();
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Ready");
    EXPECT_EQ(frame->splitter()->sizes().value(0), 575);
    const std::vector<int> widths = {110, 100, 120, 100, 100, 100};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(frame->listView()->columnWidth(c), widths[c]);
}

TEST_F(MainFrameTest, CommandChosenWhileTheInformationViewHasTheFocusReachesTheList) {
    auto frame = frameWith({test::makeRecord(0x3508, "192.0.2.10", 0x10)});
    frame->activateWindow();
    frame->infoView()->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return frame->infoView()->hasFocus(); }));
    frame->updateCommandStates();
    ASSERT_TRUE(frame->commandAction(Command::WebConsole)->isEnabled());
    frame->commandAction(Command::WebConsole)->trigger();
    EXPECT_EQ(urls_, (std::vector<std::string>{"http://192.0.2.10"}));
}

TEST_F(MainFrameTest, MenuStatesFollowTheSelection) {
    DeviceRecord locked = test::makeRecord(0x3508, "192.0.2.11", 0x11);
    locked.flags = kFlagPasswordProtected;
    auto frame = frameWith({test::makeRecord(0x3508, "192.0.2.10", 0x10), locked});
    KswListView* list = frame->listView();
    EXPECT_TRUE(frame->commandAction(Command::ModifyIp)->isEnabled());
    EXPECT_FALSE(frame->commandAction(Command::Unlock)->isEnabled());
    // Focusing the locked row disables Modify IP and enables Unlock, the reverse of the first row.
    list->selectionModel()->setCurrentIndex(list->model()->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(frame->commandAction(Command::ModifyIp)->isEnabled());
    EXPECT_TRUE(frame->commandAction(Command::Unlock)->isEnabled());
    // A disabled command says why in its "What's This?" help.
    EXPECT_EQ(frame->commandAction(Command::ModifyIp)->whatsThis().toStdString(),
              "02:4B:53:00:00:11 is password protected.\n Please select \"unlock\" function to get the rights.");
    EXPECT_TRUE(frame->commandAction(Command::Unlock)->whatsThis().isEmpty());
    // With both rows selected, Unlock is off and Set Default on, while Import follows the focused
    // row, which is still the locked one.
    list->selectAll();
    EXPECT_FALSE(frame->commandAction(Command::Unlock)->isEnabled());
    EXPECT_TRUE(frame->commandAction(Command::SetDefault)->isEnabled());
    EXPECT_FALSE(frame->commandAction(Command::ImportConfig)->isEnabled());  // the focused row is locked

    std::unique_ptr<QMenu> popup = list->makeContextMenu();
    EXPECT_EQ(menuLines(popup.get()),
              (std::vector<std::string>{"Unlock", "ChangePassword", "-", "Modify Configuration", "Upgrade Firmware", "-",
                                        "Export Configuration", "Import Configuration", "-", "&Web Console"}));
}

TEST_F(MainFrameTest, ClosingUnpinsEveryListedDevice) {
    auto frame = frameWith({test::makeRecord(0x3508, "192.0.2.10", 0x10), test::makeRecord(0x3508, "192.0.2.11", 0x11)});
    // Lines from opening the frame are dropped, so only what closing does remains: an ARP and a
    // route removal per device, in list order.
    pinner_->clear();
    frame.reset();
    EXPECT_EQ(pinner_->lines(), (std::vector<std::string>{"remove-arp 192.0.2.10", "remove-route 192.0.2.10",
                                                          "remove-arp 192.0.2.11", "remove-route 192.0.2.11"}));
}

TEST_F(MainFrameTest, SortingAColumnTwiceGivesDescendingThenAscending) {
    auto frame = frameWith({test::makeRecord(0x3508, "10.0.0.9", 1), test::makeRecord(0x3508, "10.0.0.10", 2),
                            test::makeRecord(0x3508, "9.0.0.200", 3)});
    KswListView* list = frame->listView();
    QHeaderView* header = list->header();
    auto clickColumn = [&](int c) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(c) + 10, 5));
    };
    auto shown = [&] {
        std::vector<std::string> texts;
        for (int r = 0; r < list->model()->rowCount(); ++r) texts.push_back(list->model()->index(r, 1).data().toString().toStdString());
        return texts;
    };
    clickColumn(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"10.0.0.10", "10.0.0.9", "9.0.0.200"}));
    // Sorting reorders the table itself, not just the view, so row 0 of the table is now
    // 10.0.0.10.
    EXPECT_EQ(formatIp(table_.at(0).ipAddr), "10.0.0.10");
    clickColumn(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"9.0.0.200", "10.0.0.9", "10.0.0.10"}));
    // After the ascending second click, the next click on this column would sort descending again.
    EXPECT_TRUE(list->nextSortDescending(1));
}

TEST_F(MainFrameTest, WithoutAFocusedRowSelectionAndDoubleClickDoNothing) {
    auto frame = frameWith({test::makeRecord(0x3508, "192.0.2.10", 0x10)});
    KswListView* list = frame->listView();
    QSignalSpy hints(list, &KswListView::recordFocused);
    // With no current index, neither selection handling nor activation may do anything: no focus
    // signal, no URL and no dialog.
    list->selectionModel()->clearCurrentIndex();
    list->handleSelection();
    list->activateFocusedRow();
    EXPECT_EQ(hints.count(), 0);
    EXPECT_TRUE(urls_.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainFrameTest, DoubleClickOnAVexonOpensItsWebConsole) {
    DeviceRecord vexon = test::makeRecord(0x3580, "192.0.2.40", 0x40);
    setFieldText(vexon.modelName, "Vexon-2100");
    vexon.webPort = 8080;
    vexon.flags = kFlagInaccessible;  // the double-click does not consult the rules
    auto frame = frameWith({vexon});
    KswListView* list = frame->listView();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(urls_, (std::vector<std::string>{"http://192.0.2.40:8080"}));
}

TEST_F(MainFrameTest, ExtendedSwitchThatCannotBeReachedEmptiesTheInformationView) {
    // The connect timeout is cut to 500 ms because the query to this loopback address is expected
    // to fail.
    DeviceRecord extended = test::makeRecord(0x3508, "127.66.1.1", 0x50);  // nothing listens there
    extended.protocol = 1;
    services_.timeouts.connectMs = 500;
    auto frame = frameWith({test::makeRecord(0x3508, "192.0.2.10", 0x10), extended});
    KswListView* list = frame->listView();
    EXPECT_EQ(frame->infoView()->shownIndex(), 0);
    list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // The key release is what the test expects to make the list act on the newly current row and
    // query the switch.
    QTest::keyRelease(list, Qt::Key_Down);
    EXPECT_EQ(frame->infoView()->shownIndex(), -1);
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, "Can not connect to the device !\n Model : KSW-508\n Mac : 02:4B:53:00:00:50");
    EXPECT_EQ(prompter_.messages()[0].icon, MessageIcon::Error);
    // The query ran with the path pinned around it, and only for the extended switch.
    EXPECT_EQ(pinner_->lines(), (std::vector<std::string>{"add-arp 127.66.1.1 02:4B:53:00:00:50 via 0.0.0.0",
                                                          "add-route 127.66.1.1 via 0.0.0.0", "remove-arp 127.66.1.1",
                                                          "remove-route 127.66.1.1"}));
}

// Without a settings file, the dialog is expected to show 40, and the file is written with that
// value under factory/EOTTime. After the file is edited to 12, the next opening shows 12, so the
// value is read back from the file each time.
TEST_F(MainFrameTest, SetEotFlagStartsFromTheSettingsFile) {
    auto frame = frameWith({test::makeRecord(0x3508, "192.0.2.10", 0x10)});
    std::string shown;
    test::onNextModal<EotFlagDialog>([&](EotFlagDialog* d) {
        shown = d->hoursEdit()->text().toStdString();
        d->reject();
    });
    frame->commandAction(Command::SetEotFlag)->trigger();
    EXPECT_EQ(shown, "40");
    IniFile written(services_.settingsPath);
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.get("factory", "EOTTime"), "40");
    EXPECT_TRUE(prompter_.questions().empty());  // cancelled: no refresh question

    written.set("factory", "EOTTime", "12");
    ASSERT_TRUE(written.save());
    test::onNextModal<EotFlagDialog>([&](EotFlagDialog* d) {
        shown = d->hoursEdit()->text().toStdString();
        d->reject();
    });
    frame->commandAction(Command::SetEotFlag)->trigger();
    EXPECT_EQ(shown, "12");
}

// With a locked row in the selection, Set Default stops at one error message, before asking any
// confirming question.
TEST_F(MainFrameTest, BatchCommandRefusesALockedRowBeforeDoingAnything) {
    DeviceRecord locked = test::makeRecord(0x3508, "192.0.2.11", 0x11);
    locked.flags = kFlagPasswordProtected;
    auto frame = frameWith({test::makeRecord(0x3508, "192.0.2.10", 0x10), locked});
    frame->listView()->selectAll();
    frame->commandAction(Command::SetDefault)->trigger();
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text,
              "02:4B:53:00:00:11 is password protected.\n Please select \"unlock\" function to get the rights.");
    EXPECT_TRUE(prompter_.questions().empty());
}

TEST(UiThreadNotifier, MessagesFromWorkersAreShownOnTheUiThread) {
    test::ScriptedPrompter prompter;
    ScopedPrompter usingPrompter(prompter);
    UiThreadNotifier notifier;
    ScopedNotifier usingNotifier(notifier);
    // notifyError runs on another thread. The message is queued, and only the UI thread's later
    // event handling hands it to the prompter.
    std::thread worker([] { notifyError("DoSetIpNetEntry fail: 1\n"); });
    worker.join();
    EXPECT_TRUE(prompter.messages().empty());  // queued, not shown from the worker
    ASSERT_TRUE(test::waitUntil([&] { return !prompter.messages().empty(); }));
    EXPECT_EQ(prompter.messages()[0].text, "DoSetIpNetEntry fail: 1\n");
    // The recorded thread is the test's own, which is also the UI thread.
    EXPECT_EQ(prompter.messageThreads()[0], std::this_thread::get_id());
}

// A reviewer's look at the program without a display: a populated list with a KSW-726 in the
// information view, saved as main_window.png beside the test binary.
TEST_F(MainFrameTest, ScreenshotOfThePopulatedWindow) {
    DeviceRecord core = test::makeRecord(0x0726, "198.51.100.31", 0x1F, "Core-726");
    test::fitModule(core, 0, "KSW-M4TX", "4 x 10/100BASE-TX");
    test::fitModule(core, 6, "KSW-MG1", "Gigabit uplink");
    DeviceRecord locked = test::makeRecord(0x3508, "192.0.2.20", 0x14, "Line1-Press");
    locked.flags = kFlagPasswordProtected;
    DeviceRecord vexon = test::makeRecord(0x3580, "198.51.100.40", 0x20, "Gate camera");
    setFieldText(vexon.modelName, "Vexon-2100");
    setFieldText(vexon.location, "North gate");
    auto frame = frameWith({locked, test::makeRecord(0x2528, "192.0.2.21", 0x15, "Line1-Conveyor"),
                            test::makeRecord(0x6008, "198.51.100.30", 0x1E, "Yard-LX"), core, vexon});
    KswListView* list = frame->listView();
    // Row 3 is the KSW-726, fifth in the list order given, with modules in slots 0 and 6.
    list->selectionModel()->setCurrentIndex(list->model()->index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->handleSelection();
    EXPECT_EQ(frame->infoView()->shownIndex(), 3);
    QApplication::processEvents();
    const std::string path = std::string(APP_SCREENSHOT_DIR) + "/main_window.png";
    ASSERT_TRUE(frame->grab().save(QString::fromStdString(path)));
    // The size floor rules out an empty or nearly blank image.
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

}  // namespace
}  // namespace ksw
