// The enable rules of the device commands, their refusal texts, the accessibility check and
// the web console address: plain functions, no widgets.

#include <gtest/gtest.h>

#include <set>

#include "common/net_text.h"
#include "protocol/command_rules.h"
#include "support/test_records.h"

namespace ksw {
namespace {

using test::makeRecord;

// Rows of the table the rule cases select from.
enum Row : size_t { Plain, Locked, Unlocked, Inaccessible, Vexon80, Vexon88 };

// Builds one record per Row value, in Row order, so a Row indexes its record. Locked carries the
// password-protected flag with an empty password, and Unlocked is the same record with a password
// filled in. The two Vexon rows differ in device type and model name, and the other rows use type
// 0x3508.
DeviceTable ruleTable() {
    DeviceTable table;
    table.append(makeRecord(0x3508, "192.0.2.10", 0x10));
    DeviceRecord locked = makeRecord(0x3508, "192.0.2.11", 0x11);
    locked.flags = kFlagPasswordProtected;
    table.append(locked);
    DeviceRecord unlocked = locked;
    setFieldText(unlocked.password, "secret");
    table.append(unlocked);
    DeviceRecord away = makeRecord(0x3508, "192.0.2.13", 0x13);
    away.flags = kFlagInaccessible;
    table.append(away);
    DeviceRecord vexon80 = makeRecord(0x3580, "192.0.2.14", 0x14);
    setFieldText(vexon80.modelName, "Vexon-2100");
    table.append(vexon80);
    DeviceRecord vexon88 = makeRecord(0x1288, "192.0.2.15", 0x15);
    setFieldText(vexon88.modelName, "Vexon-2200");
    table.append(vexon88);
    return table;
}

using C = Command;
// kAlways holds the commands every case expects even with no row selected. kAnySelected holds
// those every case with at least one selected row expects.
const std::set<Command> kAlways = {C::BroadcastSearch, C::SpecifyIp, C::ConvertAvi};
const std::set<Command> kAnySelected = {C::Upgrade, C::SetDefault, C::Nova30, C::ClearNova30, C::SetEotFlag};

// a is taken by value, so the union is built on a copy and the caller's set is left untouched.
std::set<Command> plus(std::set<Command> a, const std::set<Command>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Asks ruleAllows about every command for each selection and compares the whole enabled set. A
// command wrongly enabled therefore fails the case just as one wrongly disabled does. multi adds
// Bios and FbBin, which are absent whenever a Vexon row is selected.
TEST(CommandRules, EveryCommandForEachSelection) {
    const DeviceTable table = ruleTable();
    const std::set<Command> multi = plus(plus(kAlways, kAnySelected), {C::Bios, C::FbBin});
    const std::set<Command> multiNoBios = plus(kAlways, kAnySelected);
    struct Case {
        const char* what;
        std::optional<size_t> focused;
        std::vector<size_t> selected;
        std::set<Command> enabled;
    };
    const Case cases[] = {
        {"no row", std::nullopt, {}, kAlways},
        {"plain switch", Plain, {Plain},
         plus(multi, {C::ModifyIp, C::ChangePassword, C::ExportConfig, C::ImportConfig, C::WebConsole})},
        {"locked", Locked, {Locked}, plus(multi, {C::ChangePassword, C::Unlock, C::WebConsole})},
        {"unlocked", Unlocked, {Unlocked},
         plus(multi, {C::ModifyIp, C::ChangePassword, C::ExportConfig, C::ImportConfig, C::WebConsole})},
        {"inaccessible", Inaccessible, {Inaccessible}, multi},
        {"Vexon type 0x80", Vexon80, {Vexon80}, plus(multiNoBios, {C::ExportConfig, C::ImportConfig, C::WebConsole})},
        {"Vexon type 0x88", Vexon88, {Vexon88},
         plus(multiNoBios, {C::ModifyIp, C::ExportConfig, C::ImportConfig, C::WebConsole})},
        {"two rows", Plain, {Plain, Unlocked}, plus(multi, {C::ImportConfig})},
        {"two rows, one Vexon", Plain, {Plain, Vexon88}, plus(multiNoBios, {C::ImportConfig})},
        {"focus mark on an unselected row", Plain, {},
         plus(kAlways, {C::ModifyIp, C::ChangePassword, C::ExportConfig, C::ImportConfig, C::WebConsole})},
    };
    for (const Case& c : cases) {
        // The last case has a focused row but none selected. Its expected set holds only kAlways
        // and the single-device commands, so those commands follow the focus mark while the
        // kAnySelected commands follow the selection.
        const ListSelection selection{c.focused, c.selected};
        std::set<Command> enabled;
        for (Command command : allCommands())
            if (ruleAllows(command, table, selection)) enabled.insert(command);
        EXPECT_EQ(enabled, c.enabled) << c.what;
    }
}

// For the plain switch, the firmware commands must pass both ruleAllows and commandEnabled. The
// served commands are checked through commandEnabled only.
TEST(CommandRules, FirmwareCommandsFollowTheirRules) {
    const DeviceTable table = ruleTable();
    const ListSelection plain{Plain, {Plain}};
    for (Command firmware : {C::Upgrade, C::Bios, C::FbBin, C::Nova30}) {
        EXPECT_TRUE(ruleAllows(firmware, table, plain)) << int(firmware);
        EXPECT_TRUE(commandEnabled(firmware, table, plain)) << int(firmware);
    }
    for (Command served : {C::ModifyIp, C::SetDefault, C::ExportConfig, C::ImportConfig, C::ConvertAvi})
        EXPECT_TRUE(commandEnabled(served, table, plain)) << int(served);
}

// The refusal names the first refused row in the order given. Plain, Inaccessible, Locked yields
// the inaccessible text, while Locked, Inaccessible yields the password text. The MAC in each text
// ends in the serial byte passed to makeRecord.
TEST(CommandRules, AccessibilityCheckNamesTheFirstRefusedRow) {
    const DeviceTable table = ruleTable();
    EXPECT_EQ(accessibilityRefusal(table, {Plain, Unlocked, Vexon80}), std::nullopt);
    EXPECT_EQ(accessibilityRefusal(table, {Plain, Inaccessible, Locked}), "02:4B:53:00:00:13 is not accessable!");
    EXPECT_EQ(accessibilityRefusal(table, {Locked, Inaccessible}),
              "02:4B:53:00:00:11 is password protected.\n Please select \"unlock\" function to get the rights.");
}

// Why a disabled command is disabled: the texts the desktop program shows on the disabled
// command and kswcfg prints when it refuses a device.
TEST(CommandRules, EveryRefusalSaysWhy) {
    // The same locked-device text appears in several cases, so it is held once.
    const DeviceTable table = ruleTable();
    const std::string locked =
        "02:4B:53:00:00:11 is password protected.\n Please select \"unlock\" function to get the rights.";
    struct Case {
        Command command;
        std::optional<size_t> focused;
        std::vector<size_t> selected;
        std::optional<std::string> refusal;
    };
    // A case with no refusal text expects the rule to allow the command for that selection.
    const Case cases[] = {
        {C::ModifyIp, Vexon80, {Vexon80},
         "02:4B:53:00:00:14: Modify IP Address is not available for this video server; it takes its network "
         "settings through its own web pages."},
        {C::ModifyIp, Locked, {Locked}, locked},
        {C::ModifyIp, Inaccessible, {Inaccessible}, "02:4B:53:00:00:13 is not accessable!"},
        {C::ModifyIp, Plain, {Plain, Unlocked}, "Modify IP Address works on one device; 2 are selected."},
        {C::ModifyIp, std::nullopt, {}, "Modify IP Address needs a focused device."},
        {C::ModifyIp, Unlocked, {Unlocked}, std::nullopt},
        {C::Unlock, Plain, {Plain},
         "02:4B:53:00:00:10 is not password protected, or its password has been entered: there is nothing to "
         "unlock."},
        {C::Unlock, Unlocked, {Unlocked},
         "02:4B:53:00:00:11 is not password protected, or its password has been entered: there is nothing to "
         "unlock."},
        {C::Unlock, Locked, {Locked}, std::nullopt},
        {C::ChangePassword, Vexon88, {Vexon88}, "02:4B:53:00:00:15: Change password is not available for a video server."},
        {C::ExportConfig, Locked, {Locked}, locked},
        {C::ImportConfig, Locked, {Plain, Locked}, locked},
        {C::WebConsole, Inaccessible, {Inaccessible}, "02:4B:53:00:00:13 is not accessable!"},
        {C::SetDefault, Plain, {}, "Set Default needs at least one selected device."},
        {C::Bios, Plain, {Plain, Vexon88}, "BIOS is not available for video servers."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ruleRefusal(c.command, table, {c.focused, c.selected}), c.refusal) << commandName(c.command);
        // Exactly the rule: a refusal whenever the rule disables the command.
        EXPECT_EQ(c.refusal.has_value(), !ruleAllows(c.command, table, {c.focused, c.selected}));
    }
    // deviceRefusal for one record must give the same text as ruleRefusal with that row both
    // focused and alone in the selection.
    EXPECT_EQ(deviceRefusal(C::Unlock, table.at(Plain)), ruleRefusal(C::Unlock, table, {Plain, {Plain}}));
    EXPECT_EQ(deviceRefusal(C::Unlock, table.at(Locked)), std::nullopt);
}

// The Vexon record with web port 8080 opens at its address with that port.
TEST(CommandRules, WebConsoleAddress) {
    const DeviceTable table = ruleTable();
    DeviceRecord vexon = table.at(Vexon80);
    vexon.webPort = 8080;
    EXPECT_EQ(webConsoleUrl(vexon), "http://192.0.2.14:8080");
    // A video server without "Vexon" in its model name opens without a port.
    DeviceRecord unnamed = makeRecord(0x3580, "192.0.2.16", 0x16);
    unnamed.webPort = 8080;
    EXPECT_EQ(webConsoleUrl(unnamed), "http://192.0.2.16");
    // The connect failure text carries the record's model name and MAC.
    EXPECT_EQ(connectFailureText(vexon), "Can not connect to the device !\n Model : Vexon-2100\n Mac : 02:4B:53:00:00:14");
}

}  // namespace
}  // namespace ksw
