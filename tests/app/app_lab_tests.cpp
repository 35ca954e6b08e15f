// The program's flows end to end in the test network: the main window runs on the
// workstation, simulated switches answer in namespaces of their own.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <optional>

#include "app/ksw_info_view.h"
#include "app/main_frame.h"
#include "app_test_support.h"
#include "discovery/ui/ip_address_edit.h"
#include "discovery/ui/search_dialog.h"
#include "discovery/ui/specify_ip_dialog.h"
#include "lab/kernel_tables.h"
#include "lab/require.h"
#include "lab/simulated_plant.h"
#include "platform/netns.h"
#include "protocol/frames.h"
#include "protocol/ui/modify_ip_dialog.h"
#include "protocol/ui/password_dialogs.h"
#include "protocol/ui/progress_dialog.h"
#include "support/scratch_dir.h"

namespace ksw {
namespace {

using lab::addr;

// The simulated plant, by device index.
enum Plant : size_t { Open508, Locked508, Extended, Core726, kPlantSize };

// Builds a simulated plant of four switches on two LANs, steps into the workstation's namespace
// and opens a main window whose list starts from a search. The device order in the plan matches
// the Plant enum.
class AppLab : public ::testing::Test {
protected:
    // The order matters: the plant must exist before its workstation namespace can be entered, and
    // the frame is built only after the switch into that namespace has worked.
    void SetUp() override {
        KSW_REQUIRE_LAB();
        lab::Plan plan = lab::Plan::twoLans();
        // Indexes 0 to 2 (Open508, Locked508, Extended) sit on LAN 0; Core726 at index 3 is alone
        // on LAN 1.
        plan.addDevice(0, addr("192.0.2.10"), *parseMac("02:4B:53:00:01:10"));
        plan.addDevice(0, addr("192.0.2.11"), *parseMac("02:4B:53:00:01:11"));
        plan.addDevice(0, addr("192.0.2.12"), *parseMac("02:4B:53:00:01:12"));
        plan.addDevice(1, addr("198.51.100.31"), *parseMac("02:4B:53:00:01:31"));
        // configure is called once for each device index to set how that simulated switch answers.
        plant_ = std::make_unique<lab::SimulatedPlant>(plan, configure);
        KSW_ASSERT_LAB_OK(*plant_);
        lab_ = &plant_->lab();
        inside_.emplace(lab_->workstation());
        ASSERT_TRUE(inside_->ok());

        // Short search and connect timings keep each test's waits bounded.
        services_.search.quietMs = 1500;
        services_.timeouts.connectMs = 1000;
        services_.settingsPath = dir_ / "kswcfg.ini";
        frame_ = std::make_unique<MainFrame>(table_, services_);
        frame_->show();
    }

    // Pending pollers go first, because their lambdas capture the test's locals. The frame is
    // destroyed before the namespace is left, so the cleanup it does on close (see
    // ClosingRemovesThePathsBatchCommandsLeft) still runs in the workstation namespace.
    void TearDown() override {
        test::cancelModalActions();
        frame_.reset();
        inside_.reset();
    }

    // Core726 reports model 0x0726 and the others 0x3508. The serial is 500 plus the index, and
    // the name is "unit-" plus the index, so Core726 shows "unit-3". Locked508 is protected by
    // "admin". Extended speaks protocol 1 and returns a tab-separated info text.
    static void configure(size_t i, SimDeviceConfig& c) {
        c.modelId = i == Core726 ? 0x0726 : 0x3508;
        c.serialNo = static_cast<uint16_t>(500 + i);
        c.name = "unit-" + std::to_string(i);
        c.adminPassword = "";  // an unprotected switch takes the empty password
        if (i == Locked508) {
            c.flags = kFlagPasswordProtected;
            c.adminPassword = "admin";
        }
        if (i == Extended) {
            c.protocol = 1;
            c.infoText = "Port\tLink\n1\tUp\n";
        }
        if (i == Core726) c.modules[0] = {true, "KSW-M4TX", "4 x 10/100BASE-TX"};
    }

    // Tests read table_ straight after this call.
    void search() { frame_->commandAction(Command::BroadcastSearch)->trigger(); }

    // Matches the lab device's six MAC bytes against each record and returns -1 when no record
    // matches, as happens to the other devices after an address search that lists only Core726.
    int rowOf(size_t device) const {
        const auto& records = table_.records();
        auto it = std::find_if(records.begin(), records.end(), [&](const DeviceRecord& r) {
            return std::memcmp(r.mac, lab_->device(device).mac.data(), 6) == 0;
        });
        return it == records.end() ? -1 : static_cast<int>(it - records.begin());
    }

    // Puts the focus mark on the device's row alone, as a click does.
    void focus(size_t device) {
        KswListView* list = frame_->listView();
        const int row = rowOf(device);
        ASSERT_GE(row, 0);
        // ClearAndSelect with Rows drops every other selected row. handleSelection then runs the
        // list's reaction to the new focus, which for Extended fetches its info text.
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->handleSelection();
    }

    // Columns used here: 1 is the address, 3 the status and 4 the name. If rowOf gives -1 the
    // index is invalid and the text comes back empty.
    std::string cell(size_t device, int column) const {
        return frame_->listView()->model()->index(rowOf(device), column).data().toString().toStdString();
    }

    // Looks through the command codes the simulator recorded for that device.
    bool sawCommand(size_t device, uint8_t code) const {
        const auto commands = plant_->simulator().counters(device).commands;
        return std::find(commands.begin(), commands.end(), code) != commands.end();
    }

    test::ScratchDir dir_;
    std::unique_ptr<lab::SimulatedPlant> plant_;
    lab::Lab* lab_ = nullptr;
    std::optional<ScopedNetns> inside_;
    test::ScriptedPrompter prompter_;
    // Declared after prompter_, so it is built after it and destroyed before it.
    ScopedPrompter using_{prompter_};
    ListServices services_;
    DeviceTable table_;
    std::unique_ptr<MainFrame> frame_;
};

// Clicks the next progress dialog's button once its work has ended, keeping the last progress.
template <typename Dialog>
void closeWhenDone(std::vector<std::string>* progress) {
    // The button reading "Close" marks the end of the work. Each row's column 1 holds its progress
    // text, and it is read before the click closes the dialog.
    test::onNextModal<Dialog>([progress](Dialog* d) {
        test::waitUntil([d] { return d->button()->text() == "Close"; });
        for (int i = 0; i < d->list()->topLevelItemCount(); ++i)
            progress->push_back(d->list()->topLevelItem(i)->text(1).toStdString());
        d->button()->click();
    });
}

TEST_F(AppLab, SearchFillsTheListAndTheInformationView) {
    search();
    ASSERT_EQ(table_.size(), size_t{kPlantSize});
    KswListView* list = frame_->listView();
    EXPECT_EQ(list->model()->rowCount(), int(kPlantSize));
    // After a search the first row carries the focus.
    EXPECT_EQ(list->currentIndex().row(), 0);
    // A protected switch whose record holds no password shows as Locked.
    EXPECT_EQ(cell(Locked508, 3), "Locked");
    EXPECT_EQ(cell(Core726, 4), "unit-3");
    // The broadcast search also reaches Core726 on the second LAN.
    EXPECT_EQ(cell(Core726, 1), "198.51.100.31");

    // The extended switch's own text, fetched when its row gets the focus.
    focus(Extended);
    EXPECT_EQ(frame_->infoView()->shownIndex(), rowOf(Extended));
    const InfoLayout shown = frame_->infoView()->currentLayout();
    // Four cells: the two rows of two tab-separated fields set in configure.
    ASSERT_EQ(shown.texts.size(), 4u);
    EXPECT_EQ(shown.texts[1].text, "Link");
    EXPECT_EQ(shown.texts[1].x, 105);
    EXPECT_TRUE(sawCommand(Extended, CMD_GET_INFO));
    // No message means the info fetch raised no error.
    EXPECT_TRUE(prompter_.messages().empty());

    // An address search lists only the device at that address.
    test::onNextModal<SpecifyIpDialog>([](SpecifyIpDialog* d) {
        d->field()->setText("198.51.100.31");
        d->accept();
    });
    frame_->commandAction(Command::SpecifyIp)->trigger();
    ASSERT_EQ(table_.size(), 1u);
    EXPECT_EQ(rowOf(Core726), 0);
    // Core726's layout grows a module section because of the module set in configure.
    EXPECT_EQ(frame_->infoView()->currentLayout().texts.at(17).text, "Module Information");
}

TEST_F(AppLab, ModifyIpThatChangesNothingSendsNothing) {
    search();
    focus(Open508);
    // Accepting with every box unticked changes nothing. The switch is still logged into, but no
    // change command is sent.
    test::onNextModal<ModifyIpDialog>([](ModifyIpDialog* d) { d->accept(); });
    frame_->commandAction(Command::ModifyIp)->trigger();
    EXPECT_TRUE(prompter_.questions().empty());
    EXPECT_TRUE(prompter_.messages().empty());
    EXPECT_TRUE(sawCommand(Open508, CMD_LOGIN));
    for (uint8_t code : {CMD_PUT_BLOCK, CMD_SET_PASSWORD, CMD_SAVE, CMD_SET_NETWORK}) EXPECT_FALSE(sawCommand(Open508, code)) << int(code);

    // A changed gateway on the extended switch: the warning, then one CMD_SET_NETWORK.
    focus(Extended);
    // Answers yes to the one question the gateway change raises, the warning checked below.
    prompter_.answerNext(true);
    test::onNextModal<ModifyIpDialog>([](ModifyIpDialog* d) {
        d->box(ModifyIpItem::Gateway)->click();
        d->field(ModifyIpItem::Gateway)->setText("192.0.2.254");
        d->accept();
    });
    frame_->commandAction(Command::ModifyIp)->trigger();
    ASSERT_EQ(prompter_.questions().size(), 1u);
    EXPECT_EQ(prompter_.questions()[0].icon, MessageIcon::Error);
    ASSERT_FALSE(prompter_.messages().empty());
    EXPECT_EQ(prompter_.messages().back().text, "Modify IP OK.");
    EXPECT_TRUE(sawCommand(Extended, CMD_SET_NETWORK));
    // Both the list's record and the simulator's switch must carry the new gateway.
    EXPECT_EQ(formatIp(table_.at(rowOf(Extended)).gateway), "192.0.2.254");
    EXPECT_EQ(plant_->simulator().device(Extended).gateway, addr("192.0.2.254"));
}

TEST_F(AppLab, UnlockAndPasswordChangeUpdateTheStatusColumn) {
    search();
    focus(Locked508);
    auto unlock = [&](const char* typed) {
        std::vector<std::string> progress;
        test::onNextModal<InputPasswordDialog>([typed](InputPasswordDialog* d) {
            d->edit()->setText(typed);
            d->accept();
        });
        closeWhenDone<ProgressDialog>(&progress);
        frame_->commandAction(Command::Unlock)->trigger();
        return progress;
    };
    // A wrong password ends as "Fail.." and the row keeps its Locked status.
    EXPECT_EQ(unlock("wrong"), std::vector<std::string>{"Fail.."});
    EXPECT_EQ(cell(Locked508, 3), "Locked");
    EXPECT_EQ(unlock(" admin "), std::vector<std::string>{"OK.."});  // typed blanks are dropped
    EXPECT_EQ(cell(Locked508, 3), "Unlocked");

    auto change = [&](const char* from, const char* to) {
        std::vector<std::string> progress;
        test::onNextModal<ChangePasswordDialog>([from, to](ChangePasswordDialog* d) {
            d->oldEdit()->setText(from);
            d->newEdit()->setText(to);
            d->confirmEdit()->setText(to);
            d->accept();
        });
        closeWhenDone<ProgressDialog>(&progress);
        frame_->commandAction(Command::ChangePassword)->trigger();
        return progress;
    };
    EXPECT_EQ(change("admin", "n3w"), std::vector<std::string>{"OK.."});
    EXPECT_EQ(cell(Locked508, 3), "Unlocked");
    EXPECT_EQ(plant_->simulator().device(Locked508).adminPassword, "n3w");
    // An empty new password lifts the protection, so the status column becomes empty.
    EXPECT_EQ(change("n3w", ""), std::vector<std::string>{"OK.."});
    EXPECT_EQ(cell(Locked508, 3), "");
}

TEST_F(AppLab, BatchCommandWithRefreshYesSearchesAgain) {
    search();
    KswListView* list = frame_->listView();
    focus(Open508);
    // Select without Clear adds Extended to the selection, so the batch runs on two rows.
    list->selectionModel()->select(list->model()->index(rowOf(Extended), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::vector<std::string> progress;
    closeWhenDone<ProgressDialog>(&progress);
    // This answer is for the refresh question that follows the batch.
    prompter_.answerNext(true);
    bool searched = false;
    // The search dialog showing up is the sign that a new search started.
    test::onNextModal<SearchDialog>([&](SearchDialog*) { searched = true; });
    setFieldText(table_.at(rowOf(Core726)).serverName, "stale");  // a new search replaces the table
    frame_->commandAction(Command::SetDefault)->trigger();
    EXPECT_EQ(progress, (std::vector<std::string>{"Done", "Done"}));
    ASSERT_EQ(prompter_.questions().size(), 1u);
    EXPECT_EQ(prompter_.questions()[0].text, "Do you want to refresh the Video or Kestrel Wire Server information ?");
    ASSERT_TRUE(test::waitUntil([&] { return searched && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(table_.size(), size_t{kPlantSize});
    // The stale name is gone, so the row came from the new search and not from the old record.
    EXPECT_EQ(cell(Core726, 4), "unit-3");
    EXPECT_EQ(plant_->simulator().switchState(Open508).setDefaults, 1u);
    EXPECT_EQ(plant_->simulator().switchState(Extended).setDefaults, 1u);
    // Core726 was not selected, so it got no set-default.
    EXPECT_EQ(plant_->simulator().switchState(Core726).setDefaults, 0u);
}

TEST_F(AppLab, ClosingRemovesThePathsBatchCommandsLeft) {
    search();
    focus(Open508);
    std::vector<std::string> progress;
    closeWhenDone<ProgressDialog>(&progress);
    frame_->commandAction(Command::SetDefault)->trigger();  // the refresh question is answered No
    EXPECT_EQ(progress, std::vector<std::string>{"Done"});
    const uint32_t device = lab_->device(Open508).addr;
    // Looks for a permanent neighbour entry for the device in the workstation's kernel table; the
    // batch leaves such entries in place after its jobs.
    auto pinned = [&] {
        for (const auto& row : lab::neighboursOf(lab::kernelNeighbours(lab_->workstation()), device))
            if (row.permanent()) return true;
        return false;
    };
    EXPECT_TRUE(pinned());
    // Destroying the main window must remove the pinned entry.
    frame_.reset();
    EXPECT_FALSE(pinned());
}

}  // namespace
}  // namespace ksw
