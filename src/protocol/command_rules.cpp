/*
 * Decides which commands apply to the device table's current selection and, when one does not,
 * says why. ruleAllows is the single test, and commandEnabled just forwards to it. ruleRefusal
 * first calls ruleAllows; only when it refuses does it walk the same conditions in the same order
 * to choose a message, so the two must change together. deviceRefusal builds a one-row table to
 * reuse that path. The helpers read the record's flags, its entered password and the video-server
 * test by name.
 */
#include "protocol/command_rules.h"

#include "common/format.h"
#include "common/net_text.h"
#include "discovery/device_access.h"

namespace ksw {

namespace {

bool inaccessible(const DeviceRecord& r) { return (r.flags & kFlagInaccessible) != 0; }
// Protected, and no password entered yet, since the stored text starts with the terminator.
bool lockedWithoutPassword(const DeviceRecord& r) {
    return (r.flags & kFlagPasswordProtected) != 0 && r.password[0] == '\0';
}
bool vexon(const DeviceRecord& r) { return isVideoServerByName(r); }

// The focused record when the selection has at most maxSelected rows, else none.
const DeviceRecord* focusedRecord(const DeviceTable& table, const ListSelection& s, size_t maxSelected) {
    // Null when nothing is focused, the focus is out of range, or more than maxSelected rows are
    // selected; with maxSelected 1 and two rows selected, it is null. The focused row need not be
    // among the selected ones.
    if (!s.focused || *s.focused >= table.size() || s.selected.size() > maxSelected) return nullptr;
    return &table.at(*s.focused);
}

bool anySelectedVexon(const DeviceTable& table, const ListSelection& s) {
    // Selected rows past the table's end are skipped, not treated as errors.
    for (size_t row : s.selected)
        if (row < table.size() && vexon(table.at(row))) return true;
    return false;
}

bool modifyIpAllowed(const DeviceRecord* r) {
    // A null record, from focusedRecord's refusal, disables the command.
    if (!r || inaccessible(*r) || lockedWithoutPassword(*r)) return false;
    // Video servers of type 0x80 take their network settings through their own web pages.
    return !(vexon(*r) && (r->modelId & 0xFF) == 0x80);
}

}  // namespace

// Built once on first use; later calls return the same list in this order.
const std::vector<Command>& allCommands() {
    static const std::vector<Command> commands = {
        Command::WebConsole, Command::SetEotFlag, Command::BroadcastSearch, Command::SpecifyIp,
        Command::Upgrade, Command::ModifyIp, Command::ChangePassword, Command::Unlock,
        Command::ExportConfig, Command::ImportConfig, Command::ConvertAvi, Command::FbBin,
        Command::SetDefault, Command::Nova30, Command::ClearNova30, Command::Bios,
    };
    return commands;
}

// Search, Specify IP and Convert to AVI need no selection; the batch-style commands need only some
// selection; the rest test the focused row.
bool ruleAllows(Command command, const DeviceTable& table, const ListSelection& s) {
    const bool anySelected = !s.selected.empty();
    switch (command) {
    case Command::BroadcastSearch:
    case Command::SpecifyIp:
    case Command::ConvertAvi: return true;
    case Command::Upgrade:
    case Command::SetDefault:
    case Command::Nova30:
    case Command::ClearNova30:
    case Command::SetEotFlag: return anySelected;
    case Command::Bios:
    case Command::FbBin: return anySelected && !anySelectedVexon(table, s);
    case Command::ModifyIp: return modifyIpAllowed(focusedRecord(table, s, 1));
    case Command::ChangePassword: {
        const DeviceRecord* r = focusedRecord(table, s, 1);
        return r && !inaccessible(*r) && !vexon(*r);
    }
    case Command::Unlock: {
        const DeviceRecord* r = focusedRecord(table, s, 1);
        return r && !inaccessible(*r) && lockedWithoutPassword(*r) && !vexon(*r);
    }
    case Command::ExportConfig: {
        const DeviceRecord* r = focusedRecord(table, s, 1);
        return r && !inaccessible(*r) && !lockedWithoutPassword(*r);
    }
    case Command::ImportConfig: {
        // Passing the selection's own size makes any count acceptable, so Import checks only the
        // focused row.
        const DeviceRecord* r = focusedRecord(table, s, s.selected.size());
        return r && !inaccessible(*r) && !lockedWithoutPassword(*r);
    }
    case Command::WebConsole: {
        const DeviceRecord* r = focusedRecord(table, s, 1);
        return r && !inaccessible(*r);
    }
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

bool commandEnabled(Command command, const DeviceTable& table, const ListSelection& selection) {
    return ruleAllows(command, table, selection);
}

std::string commandName(Command command) {
    switch (command) {
    case Command::WebConsole: return "Web Console";
    case Command::SetEotFlag: return "Set EOT Flag";
    case Command::BroadcastSearch: return "Broadcast Search";
    case Command::SpecifyIp: return "Specify IP Address";
    case Command::Upgrade: return "Upgrade";
    case Command::ModifyIp: return "Modify IP Address";
    case Command::ChangePassword: return "Change password";
    case Command::Unlock: return "Unlock";
    case Command::ExportConfig: return "Export Configuration";
    case Command::ImportConfig: return "Import Configuration";
    case Command::ConvertAvi: return "Convert to AVI";
    case Command::FbBin: return "FB.bin";
    case Command::SetDefault: return "Set Default";
    case Command::Nova30: return "Nova30";
    case Command::ClearNova30: return "Clear Nova30";
    case Command::Bios: return "BIOS";
    }
    return {};
}

namespace {

// The reason for the focused row's part of a rule, in the order the rule tests it.
std::string focusedRowReason(Command command, const DeviceRecord& r) {
    const std::string mac = formatMac(r.mac);
    const std::string name = commandName(command);
    // Inaccessibility is tested first here because every focused-row rule tests it first.
    if (inaccessible(r)) return *accessRefusal(r);
    switch (command) {
    case Command::ModifyIp:
        // Modify IP refuses a locked row before it looks at the video-server type, so that is
        // tested first here too.
        if (lockedWithoutPassword(r)) return *accessRefusal(r);
        return formatString("%s: %s is not available for this video server; it takes its network settings "
                            "through its own web pages.", mac.c_str(), name.c_str());
    case Command::ChangePassword:
        return formatString("%s: %s is not available for a video server.", mac.c_str(), name.c_str());
    case Command::Unlock:
        if (vexon(r)) return formatString("%s: %s is not available for a video server.", mac.c_str(), name.c_str());
        return formatString("%s is not password protected, or its password has been entered: there is nothing "
                            "to unlock.", mac.c_str());
    default:
        return accessRefusal(r).value_or(formatString("%s: %s is not available for this device.", mac.c_str(), name.c_str()));
    }
}

}  // namespace

// Returns nothing whenever the rule allows. Otherwise count problems come before focused-row
// problems.
std::optional<std::string> ruleRefusal(Command command, const DeviceTable& table, const ListSelection& s) {
    if (ruleAllows(command, table, s)) return std::nullopt;
    const std::string name = commandName(command);
    switch (command) {
    case Command::Bios:
    case Command::FbBin:
        // With a selection present, the only way Bios or FB.bin fails is a selected video server.
        if (!s.selected.empty()) return formatString("%s is not available for video servers.", name.c_str());
        [[fallthrough]];
    case Command::Upgrade:
    case Command::SetDefault:
    case Command::Nova30:
    case Command::ClearNova30:
    case Command::SetEotFlag: return formatString("%s needs at least one selected device.", name.c_str());
    default: break;
    }
    // Past the switch, every remaining command depends on a focused row.
    if (!s.focused || *s.focused >= table.size()) return formatString("%s needs a focused device.", name.c_str());
    // Import is exempt because its rule accepts any number of selected rows.
    if (command != Command::ImportConfig && s.selected.size() > 1)
        return formatString("%s works on one device; %zu are selected.", name.c_str(), s.selected.size());
    return focusedRowReason(command, table.at(*s.focused));
}

// The one-row table is focused and selected at row 0, so the record gets the same rules and
// messages as a focused row in the list.
std::optional<std::string> deviceRefusal(Command command, const DeviceRecord& device) {
    DeviceTable table;
    table.append(device);
    return ruleRefusal(command, table, {0, {0}});
}

// Returns the first refusal in selection order; rows past the table's end are skipped.
std::optional<std::string> accessibilityRefusal(const DeviceTable& table, const std::vector<size_t>& selected) {
    for (size_t row : selected) {
        if (row >= table.size()) continue;
        if (auto refusal = accessRefusal(table.at(row))) return refusal;
    }
    return std::nullopt;
}

std::string webConsoleUrl(const DeviceRecord& record) { return webConsoleAddress(record); }

// Built from the record's model-name field and its formatted MAC.
std::string connectFailureText(const DeviceRecord& record) {
    return formatString("Can not connect to the device !\n Model : %s\n Mac : %s", fieldText(record.modelName).c_str(),
                        formatMac(record.mac).c_str());
}

}  // namespace ksw
