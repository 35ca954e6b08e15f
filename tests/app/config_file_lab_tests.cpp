// Export Configuration and Import Configuration from the main window, against simulated
// switches in the test network.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "app/main_frame.h"
#include "app_test_support.h"
#include "common/net_text.h"
#include "config/generations.h"
#include "config/transfer/config_transfer.h"
#include "config/ui/import_file_dialog.h"
#include "discovery/ui/ip_address_edit.h"
#include "lab/require.h"
#include "lab/simulated_plant.h"
#include "platform/netns.h"
#include "platform/pinning.h"
#include "protocol/ui/modify_ip_dialog.h"
#include "support/scratch_dir.h"

namespace ksw {
namespace {

namespace fs = std::filesystem;
using lab::addr;

// The plant: an LX6008 and a KSW-508; the list also holds a second LX6008 that is not there.
enum Row : size_t { Lx, Ksw, Absent };

class ConfigFileLab : public ::testing::Test {
protected:
    void SetUp() override {
        KSW_REQUIRE_LAB();
        lab::Plan plan = lab::Plan::twoLans();
        plan.addDevice(0, addr("192.0.2.20"), *parseMac("02:4B:53:00:02:20"));
        plan.addDevice(0, addr("192.0.2.30"), *parseMac("02:4B:53:00:02:30"));
        // Only Lx is configured. Ksw keeps the simulator's defaults, which is why its name stays
        // "device-1".
        plant_ = std::make_unique<lab::SimulatedPlant>(plan, [](size_t i, SimDeviceConfig& c) {
            if (i != Lx) return;
            c.modelId = 0x6008;
            c.firmwareVersion = firmwareWord(1, 4, 1);
            c.gateway = addr("192.0.2.254");
            c.name = "cabinet-0";
            c.adminPassword = "secret";
            c.flags = kFlagPasswordProtected;
        });
        ASSERT_TRUE(plant_->ok()) << plant_->error();
        inside_.emplace(plant_->workstation());
        ASSERT_TRUE(inside_->ok());
        fs::create_directories(files_);

        DeviceRecord lx = plant_->recordOf(Lx);
        // A record that holds a password counts as unlocked in the list.
        setFieldText(lx.password, "secret");  // unlocked
        DeviceRecord absent = lx;
        absent.ipAddr = addr("192.0.2.99");
        absent.mac[5] = 0x99;
        // The append order matches the Row enum, so a Row value is also a row number.
        for (const DeviceRecord& r : {lx, plant_->recordOf(Ksw), absent}) table_.append(r);
        services_.timeouts.connectMs = 1000;
        services_.settingsPath = dir_ / "kswcfg.ini";
        frame_ = std::make_unique<MainFrame>(table_, services_);
        frame_->show();
        // The table was filled before the frame existed, so the list's rows are rebuilt from it.
        frame_->listView()->rebuildRows();
    }

    // Pollers are dropped first because they capture test locals. The frame is closed inside the
    // namespace.
    void TearDown() override {
        test::cancelModalActions();
        frame_.reset();
        inside_.reset();
    }

    // The focus mark on the row, and the rows selected with it.
    void select(Row focused, std::vector<Row> others = {}) {
        KswListView* list = frame_->listView();
        list->selectionModel()->setCurrentIndex(list->model()->index(int(focused), 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Extra rows are added with Select so the focused row stays selected. Unlike
        // AppLab::focus, handleSelection is not called.
        for (Row r : others)
            list->selectionModel()->select(list->model()->index(int(r), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Must be called before the command that opens the file dialog. A name without an extension
    // gets the dialog's default suffix.
    static void answerFileDialog(const fs::path& file) {
        test::onNextModal<QFileDialog>([file](QFileDialog* d) {
            // Typed, as selectFile() leaves the name field alone while it has the focus.
            d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file.string()));
            static_cast<QDialog*>(d)->accept();  // still QFileDialog::accept (protected there), with its checks
        });
    }

    // The LX6008's own file, edited: each pair replaces a line's text.
    fs::path lxFileWith(const std::vector<std::pair<std::string, std::string>>& edits) {
        // The file starts as a real export of Lx, so only the edited lines differ from what the
        // switch reports.
        const fs::path file = files_ / "lx.ini";
        EXPECT_TRUE(runExport(table_.at(Lx), file, services_.context()).ok());
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        for (const auto& [from, to] : edits) {
            // Only the first occurrence is replaced. A missing text fails the test and leaves that
            // pair unapplied.
            const auto at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        // Written back in binary mode, which keeps the CRLF line ends the export produced.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file;
    }

    // Runs Import Configuration with the file and returns the rows' last progress texts.
    std::vector<std::string> runImport(const fs::path& file) {
        std::vector<std::string> progress;
        answerFileDialog(file);
        // The OK button turning enabled marks the end of the run. The rows' progress is read
        // before OK closes the dialog.
        test::onNextModal<ImportFileDialog>([&progress](ImportFileDialog* d) {
            EXPECT_TRUE(test::waitUntil([d] { return d->okButton()->isEnabled(); }));
            for (int i = 0; i < d->list()->topLevelItemCount(); ++i)
                progress.push_back(d->list()->topLevelItem(i)->text(1).toStdString());
            d->okButton()->click();
        });
        // The test relies on both modal dialogs having run by the time the trigger returns, so
        // progress is complete here.
        frame_->commandAction(Command::ImportConfig)->trigger();
        return progress;
    }

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const Message& m : prompter_.messages()) texts.push_back(m.text);
        return texts;
    }

    // files_ is initialised from dir_, so dir_ must stay declared above it.
    std::unique_ptr<lab::SimulatedPlant> plant_;
    std::optional<ScopedNetns> inside_;
    test::ScriptedPrompter prompter_;
    ScopedPrompter using_{prompter_};
    ScopedNotifier notifying_{prompter_};
    test::ScratchDir dir_;
    fs::path files_ = dir_ / "files";
    ListServices services_;
    DeviceTable table_;
    std::unique_ptr<MainFrame> frame_;
};

TEST_F(ConfigFileLab, ExportWritesTheFocusedSwitchOrLeavesNoFile) {
    const fs::path written = files_ / "lx.ini";
    select(Lx, {Ksw});
    // Export works on one switch only, so two selected rows disable it.
    ASSERT_FALSE(frame_->commandAction(Command::ExportConfig)->isEnabled());  // two rows selected
    select(Lx);
    answerFileDialog(written);
    frame_->commandAction(Command::ExportConfig)->trigger();
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, "Export configuration to file OK.");
    EXPECT_EQ(prompter_.messages()[0].icon, MessageIcon::Information);
    std::ifstream in(written, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(text.starts_with("[Kestrelwire Server Configuration File]\r\n")) << text.substr(0, 80);
    EXPECT_NE(text.find("ServerName\tcabinet-0\r\n"), std::string::npos);

    prompter_.clear();
    // The dialog makes this absent.ini, a file the failed export must not leave behind.
    const fs::path unwritten = files_ / "absent";  // the default extension is added
    select(Absent);
    answerFileDialog(unwritten);
    frame_->commandAction(Command::ExportConfig)->trigger();
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, "Your IP address is not accessable for this Kestrelwire Server.");
    EXPECT_EQ(prompter_.messages()[0].icon, MessageIcon::Information);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(files_)) left.push_back(entry.path().filename().string());
    // Only the first export's file is in the directory.
    EXPECT_EQ(left, std::vector<std::string>{"lx.ini"});
}

TEST_F(ConfigFileLab, ImportIntoTwoSwitchesMarksTheOtherModel) {
    const fs::path file = lxFileWith({{"ServerName\tcabinet-0", "ServerName\tcabinet-renamed"}});
    select(Lx, {Ksw});
    // The file's model fits Lx, but Ksw is another model, so only Lx is written.
    EXPECT_EQ(runImport(file), (std::vector<std::string>{"Import Success", "Model type mismatch"}));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Model type mismatch !"});
    EXPECT_EQ(prompter_.messages().at(0).icon, MessageIcon::Error);
    EXPECT_EQ(plant_->simulator().device(Lx).name, "cabinet-renamed");
    EXPECT_EQ(plant_->simulator().device(Ksw).name, "device-1");
}

TEST_F(ConfigFileLab, NetworkChangesAreConfirmedInImportMode) {
    // Changing the netmask and the gateway makes the import stop at a Modify IP dialog in import
    // mode, with exactly those two boxes ticked.
    const fs::path file = lxFileWith({{"Netmask\t\t255.255.255.0", "Netmask\t\t255.255.0.0"},
                                      {"Gateway\t\t192.0.2.254", "Gateway\t\t192.0.2.253"},
                                      {"ServerName\tcabinet-0", "ServerName\tcabinet-renamed"}});
    select(Lx);
    // Cancel: the switch is left alone, and the import dialog cannot be closed meanwhile.
    test::onNextModal<ModifyIpDialog>([](ModifyIpDialog* d) {
        const std::map<ModifyIpItem, bool> ticked = {{ModifyIpItem::IpAddress, false}, {ModifyIpItem::Netmask, true},
                                                    {ModifyIpItem::Gateway, true},    {ModifyIpItem::Dns1, false},
                                                    {ModifyIpItem::Dns2, false},      {ModifyIpItem::AutoIp, false}};
        for (const auto& [item, on] : ticked) EXPECT_EQ(d->box(item)->isChecked(), on) << int(item);
        EXPECT_TRUE(d->importText()->isVisible());
        EXPECT_EQ(d->field(ModifyIpItem::Gateway)->text(), "192.0.2.253");
        // The Modify IP dialog is a child of the import dialog. Rejecting the import dialog while
        // its run is busy leaves it open.
        auto* importing = qobject_cast<ImportFileDialog*>(d->parentWidget());
        EXPECT_NE(importing, nullptr);
        if (importing) importing->reject();
        EXPECT_TRUE(importing && importing->isVisible());
        d->reject();
    });
    // Cancelling the network step drops the whole switch: its name is not changed either.
    EXPECT_EQ(runImport(file), std::vector<std::string>{"Import Canceled"});
    EXPECT_EQ(plant_->simulator().device(Lx).name, "cabinet-0");
    EXPECT_EQ(plant_->simulator().device(Lx).gateway, addr("192.0.2.254"));

    // OK: the file's settings go out, and the list follows the switch's new settings.
    test::onNextModal<ModifyIpDialog>([](ModifyIpDialog* d) { d->accept(); });
    EXPECT_EQ(runImport(file), std::vector<std::string>{"Import Success"});
    EXPECT_EQ(plant_->simulator().device(Lx).name, "cabinet-renamed");
    EXPECT_EQ(plant_->simulator().device(Lx).gateway, addr("192.0.2.253"));
    // After an accepted import the list's record follows the switch's new netmask and gateway.
    EXPECT_EQ(formatIp(table_.at(Lx).netmask), "255.255.0.0");
    EXPECT_EQ(formatIp(table_.at(Lx).gateway), "192.0.2.253");
    EXPECT_TRUE(prompter_.messages().empty());
}

}  // namespace
}  // namespace ksw
