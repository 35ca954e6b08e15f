// The dialogs on their own: controls, texts, validation and the progress dialogs' behaviour
// over jobs that need no network.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <atomic>

#include "app_test_support.h"
#include "common/net_text.h"
#include "discovery/ui/ip_address_edit.h"
#include "discovery/ui/specify_ip_dialog.h"
#include "protocol/ui/eot_flag_dialog.h"
#include "protocol/ui/modify_ip_dialog.h"
#include "protocol/ui/password_dialogs.h"
#include "protocol/batch_runner.h"
#include "protocol/password_jobs.h"
#include "protocol/ui/progress_dialog.h"

namespace ksw {
namespace {

// Every dialog test sends its messages and questions to the scripted prompter.
class DialogTest : public ::testing::Test {
protected:
    test::ScriptedPrompter prompter_;
    ScopedPrompter using_{prompter_};
};

TEST_F(DialogTest, ModifyIpOpensWithEverythingDisabledAndOkKeepsTheCopy) {
    DeviceRecord record = test::makeRecord(0x3508, "192.0.2.20", 0x20);
    record.gateway = *parseIp("192.0.2.1");
    DeviceRecord copy = record;
    // The dialog edits copy. A change mask of 0 starts it with no item ticked.
    ModifyIpDialog dialog(copy, 0);
    EXPECT_EQ(dialog.windowTitle(), "Modify IP Address");
    EXPECT_EQ(dialog.findChild<QLabel*>("macAddress")->text(), "02:4B:53:00:00:20");
    // The serial number is shown zero-padded to five digits.
    EXPECT_EQ(dialog.findChild<QLabel*>("serialNumber")->text(), "00032");
    for (auto item : {ModifyIpItem::IpAddress, ModifyIpItem::Netmask, ModifyIpItem::Gateway, ModifyIpItem::Dns1, ModifyIpItem::Dns2})
        EXPECT_FALSE(dialog.field(item)->isEnabled());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(dialog.modeButton(i)->isEnabled());
    EXPECT_EQ(dialog.field(ModifyIpItem::Gateway)->text(), "192.0.2.1");
    EXPECT_TRUE(dialog.importText()->isHidden());

    dialog.show();
    // Ticking AutoIp enables the mode buttons but leaves the address fields disabled.
    QTest::mouseClick(dialog.box(ModifyIpItem::AutoIp), Qt::LeftButton);
    EXPECT_TRUE(dialog.modeButton(2)->isEnabled());
    EXPECT_FALSE(dialog.field(ModifyIpItem::IpAddress)->isEnabled());
    dialog.box(ModifyIpItem::AutoIp)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Accepting with nothing ticked leaves the copy byte for byte equal to the original.
    EXPECT_EQ(0, memcmp(&record, &copy, sizeof record));
    EXPECT_TRUE(prompter_.messages().empty());
}

TEST_F(DialogTest, ModifyIpRefusesAHiddenFieldsBadAddressAndStaysOpen) {
    DeviceRecord copy = test::makeRecord(0x3508, "192.0.2.20", 0x20);
    // A multicast DNS2 in an unticked field is still checked on accept.
    copy.dns2 = *parseIp("224.0.0.1");
    ModifyIpDialog dialog(copy, 0);
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, "DNS2 IP cannot be broadcast or multicast address");
    EXPECT_EQ(prompter_.messages()[0].icon, MessageIcon::None);

    prompter_.clear();
    dialog.box(ModifyIpItem::Dns2)->click();
    dialog.field(ModifyIpItem::Dns2)->setText("192.0.2.53");
    dialog.box(ModifyIpItem::Netmask)->click();
    // An all-ones netmask is refused as a broadcast address.
    dialog.field(ModifyIpItem::Netmask)->setText("255.255.255.255");
    dialog.accept();
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, "Netmask cannot be broadcast or multicast address");
    dialog.field(ModifyIpItem::Netmask)->setText("255.255.255.0");
    dialog.accept();
    // Once every field passes, the dialog closes and writes the typed DNS2 into the record.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(formatIp(copy.dns2), "192.0.2.53");
}

TEST_F(DialogTest, ModifyIpFamilyRulesAndImportMode) {
    DeviceRecord lx = test::makeRecord(0x6008, "192.0.2.21", 0x21);
    // A mode of 0x3 on a 0x6008 model shows as the checked Enable button; that model hides DNS2
    // and the third mode button.
    lx.ipConfigMode = 0x3;
    ModifyIpDialog lxDialog(lx, 0);
    EXPECT_TRUE(lxDialog.box(ModifyIpItem::Dns2)->isHidden());
    EXPECT_TRUE(lxDialog.field(ModifyIpItem::Dns2)->isHidden());
    EXPECT_EQ(lxDialog.modeButton(1)->text(), "Enable");
    EXPECT_TRUE(lxDialog.modeButton(2)->isHidden());
    EXPECT_TRUE(lxDialog.modeButton(1)->isChecked());

    DeviceRecord video = test::makeRecord(0x1288, "192.0.2.22", 0x22);
    // The change mask ticks IpAddress and Netmask in advance and enables their fields; Gateway
    // stays off.
    ModifyIpDialog videoDialog(video, change_mask::IpAddress | change_mask::Netmask);
    videoDialog.setImportMode(true);
    EXPECT_TRUE(videoDialog.modeButton(2)->isHidden());
    EXPECT_FALSE(videoDialog.importText()->isHidden());
    EXPECT_TRUE(videoDialog.box(ModifyIpItem::IpAddress)->isChecked());
    EXPECT_TRUE(videoDialog.field(ModifyIpItem::Netmask)->isEnabled());
    EXPECT_FALSE(videoDialog.field(ModifyIpItem::Gateway)->isEnabled());
}

TEST_F(DialogTest, ChangePasswordRefusesAMismatchInLetterCase) {
    ChangePasswordDialog dialog;
    dialog.show();
    // The comparison is case-sensitive: Secret and secret do not match.
    dialog.newEdit()->setText("Secret");
    dialog.confirmEdit()->setText("secret");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, "confirm password mismatch");
    EXPECT_EQ(prompter_.messages()[0].icon, MessageIcon::Error);
    dialog.confirmEdit()->setText("Secret");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    InputPasswordDialog input;
    EXPECT_EQ(input.windowTitle(), "Input Password");
    // A typed password is at most 16 characters.
    EXPECT_EQ(input.edit()->maxLength(), 16);
}

TEST_F(DialogTest, EotFlagHoursOutsideOneTo255AreRefused) {
    EotFlagDialog dialog;
    EXPECT_TRUE(dialog.eotBox()->isChecked());
    EXPECT_EQ(dialog.hoursEdit()->text(), "24");
    dialog.show();
    // 0 and 256 fall outside 1 to 255, and an empty field has no value, so each keeps the dialog
    // open with one message.
    for (const char* refused : {"0", "256", ""}) {
        dialog.hoursEdit()->setText(refused);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << refused;
    }
    EXPECT_EQ(prompter_.messages().size(), 3u);
    dialog.hoursEdit()->setText("40");
    dialog.eotBox()->setChecked(false);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The form's values are read only after an accepted dialog.
    EXPECT_EQ(dialog.form().firstValue(), 7u);
    EXPECT_EQ(dialog.form().secondValue(), 40u);
}

TEST_F(DialogTest, SpecifyIpReadsAnEmptyFieldAsZero) {
    SpecifyIpDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Search Server with IP Address");
    dialog.accept();
    // An empty field reads as address 0.
    EXPECT_EQ(dialog.address(), 0u);
    dialog.field()->setText("192.0.2.7");
    dialog.accept();
    EXPECT_EQ(dialog.address(), 0xC0000207u);
    // Missing trailing octets read as zero: 10.1 gives 0A 01 00 00.
    EXPECT_EQ(addressFieldValue("10.1"), 0x0A010000u);
}

// A password job whose operation waits until the test lets it end.
std::unique_ptr<PasswordJob> gatedJob(DeviceRecord& device, std::atomic<bool>& release, int result) {
    // The operation polls release every 5 ms and then returns result. release is held by
    // reference, so it must outlive the job.
    return std::make_unique<PasswordJob>(device, [&release, result](DeviceRecord&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return result;
    });
}

TEST_F(DialogTest, PasswordProgressShowsTheOutcomeAndClosingWaitsForTheWorker) {
    DeviceRecord device = test::makeRecord(0x3508, "192.0.2.23", 0x23);
    std::atomic<bool> release{false};
    // The unlock look gives column 0 a width of 120; the password look below gives 100.
    ProgressDialog dialog(gatedJob(device, release, 0), kUnlockProgressLook);
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_EQ(dialog.list()->columnWidth(0), 120);
    dialog.show();
    // Gives the worker time to start and the row time to show its first text.
    QTest::qWait(250);
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(0), "02:4B:53:00:00:23");
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(1), "Wait..");
    EXPECT_EQ(dialog.button()->text(), "OK");
    // Pressing the button while the worker runs returns only once the worker has ended.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release = true;
    });
    dialog.button()->click();
    releaser.join();
    EXPECT_TRUE(dialog.source().finished());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(1), "OK..");

    std::atomic<bool> open{true};
    // open is already true, so the job ends at once with -1, which shows as "Fail..".
    ProgressDialog failing(gatedJob(device, open, -1), kPasswordProgressLook);
    EXPECT_EQ(failing.list()->columnWidth(0), 100);
    failing.show();
    ASSERT_TRUE(test::waitUntil([&] { return failing.button()->text() == "Close"; }));
    EXPECT_EQ(failing.list()->topLevelItem(0)->text(1), "Fail..");
}

TEST_F(DialogTest, BatchProgressRunsJobsOfOneAddressInTurn) {
    std::atomic<int> running{0}, most{0};
    RecordingPathPinner pinner;
    auto runner = std::make_unique<BatchRunner>(
        [&](const DeviceRecord& device, CancelToken&) {
            // most keeps the highest number of operations that were running at the same time.
            most = std::max(most.load(), ++running);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            --running;
            return device.mac[5] == 0x25 ? -1 : 0;
        },
        pinner);
    DeviceRecord first = test::makeRecord(0x3508, "192.0.2.24", 0x24);
    first.interfaceAddr = *parseIp("192.0.2.1");
    // The copy keeps the address and interface and changes only the last MAC byte, which makes the
    // operation fail.
    DeviceRecord second = first;  // same address: waits its turn
    second.mac[5] = 0x25;
    runner->addJob(first);
    runner->addJob(second);
    ProgressDialog dialog(std::move(runner), batchProgressLook("Send CMD Process"));
    EXPECT_EQ(dialog.windowTitle(), "Send CMD Process");
    EXPECT_EQ(dialog.button()->text(), "Stop");
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.button()->text() == "Close"; }));
    // A peak of 1 shows that two jobs for one address never overlapped.
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(1), "Done");
    EXPECT_EQ(dialog.list()->topLevelItem(1)->text(1), "Fail");
    dialog.button()->click();
    EXPECT_FALSE(dialog.isVisible());
    // Each job's path is prepared afresh right before it starts and left in place after it.
    const std::vector<std::string> prepare = {"remove-arp 192.0.2.24", "remove-route 192.0.2.24"};
    std::vector<std::string> expected;
    for (const char* mac : {"02:4B:53:00:00:24", "02:4B:53:00:00:25"}) {
        expected.insert(expected.end(), prepare.begin(), prepare.end());
        // Each job pins the switch's address to its own MAC through the record's interface
        // address.
        expected.push_back(std::string("add-arp 192.0.2.24 ") + mac + " via 192.0.2.1");
        expected.push_back("add-route 192.0.2.24 via 192.0.2.1");
    }
    EXPECT_EQ(pinner.lines(), expected);
}

}  // namespace
}  // namespace ksw
