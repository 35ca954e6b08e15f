#pragma once
// The device commands of the menus, the toolbar and the context menu, the rule that enables
// each one for the current selection of the device list, the accessibility check and the
// texts the operator is told. Both front ends ask these functions: the desktop program
// enables its menus from them, kswcfg refuses a command for a device they do not allow it on.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "discovery/device_record.h"

namespace ksw {

// Command identifiers, as the menu resource numbers them.
enum class Command : int {
    WebConsole = 32771,
    SetEotFlag = 32772,
    BroadcastSearch = 32773,
    SpecifyIp = 32774,
    Upgrade = 32775,
    ModifyIp = 32776,
    ChangePassword = 32777,
    Unlock = 32778,
    ExportConfig = 32780,
    ImportConfig = 32781,
    ConvertAvi = 32782,
    FbBin = 32783,
    SetDefault = 32784,
    Nova30 = 32785,
    ClearNova30 = 32786,
    Bios = 32798,
};

// Every command, in identifier order.
const std::vector<Command>& allCommands();

// The list's selection: the row with the focus mark (if any) and the selected rows in
// increasing order. Row index = table index.
struct ListSelection {
    std::optional<size_t> focused;
    std::vector<size_t> selected;
};

// The enable rule of the command table for this selection.
bool ruleAllows(Command command, const DeviceTable& table, const ListSelection& selection);
// What the menus and the toolbar show.
bool commandEnabled(Command command, const DeviceTable& table, const ListSelection& selection);

// Why the rule disables the command for this selection (the desktop program shows it as the
// tip of the disabled command), or nothing when the rule allows it. A row that is
// inaccessible, or locked without an entered password, is named with the accessibility
// check's text.
std::optional<std::string> ruleRefusal(Command command, const DeviceTable& table, const ListSelection& selection);
// The same for one device that is both focused and the only one selected, as kswcfg asks it
// for each device it was told to act on.
std::optional<std::string> deviceRefusal(Command command, const DeviceRecord& device);
// The command's name in the menus.
std::string commandName(Command command);

// The accessibility check over the selected rows: the message for the first row that is
// inaccessible or locked without an entered password, or nothing when all may be used.
std::optional<std::string> accessibilityRefusal(const DeviceTable& table, const std::vector<size_t>& selected);

// "http://%s" or, for a "Vexon" model name, "http://%s:%d" with the web port.
std::string webConsoleUrl(const DeviceRecord& record);

// The message of a failed information text fetch in the list's selection handling.
std::string connectFailureText(const DeviceRecord& record);

}  // namespace ksw
