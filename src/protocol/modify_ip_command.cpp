#include "protocol/modify_ip_command.h"

#include <cstring>
#include <type_traits>

#include "platform/prompter.h"
#include "platform/pinning.h"
#include "protocol/operations.h"

namespace ksw {

const char* const kNetworkChangeWarning =
    "Warning!\n"
    "Some or all of your Kestrelwire Switch's own network settings have been changed.\n"
    "Once the new settings have been updated,you may need to use the new network settings\n"
    "( IP address, Netmask, Gateway,  etc. ) to re-establish a Console session with your Kestrelwire Switch. Would you like to update network setting now ?  ";

namespace {

// The copy is compared byte for byte with the record, so it must be made byte for byte too
// (a member-wise copy may leave the padding different).
static_assert(std::is_trivially_copyable_v<DeviceRecord>);

void pin(const DeviceRecord& record, bool on) {
    if (!on) return;
    AddArpEntry(record.interfaceAddr, record.mac, record.ipAddr);
    AddHostRoute(record.interfaceAddr, record.ipAddr);
}

void unpin(uint32_t address, bool on) {
    if (!on) return;
    RemoveArpEntries(address);
    RemoveHostRoutes(address);
}

}  // namespace

ModifyIpOutcome runModifyIp(DeviceRecord& record, const ModifyIpSteps& steps) {
    Prompter& ui = steps.prompter ? *steps.prompter : prompter();
    pin(record, steps.pinPaths);
    std::vector<uint8_t> block;
    if (ReadNetworkSettings(record, block, steps.timeouts) != 0) {
        ui.notify({MessageIcon::Information, {}, kNotAccessibleText});
        unpin(record.ipAddr, steps.pinPaths);
        return ModifyIpOutcome::NotReachable;
    }
    DeviceRecord copy;
    std::memcpy(&copy, &record, sizeof copy);
    const bool edited = steps.edit && steps.edit(copy);
    if (!edited || std::memcmp(&copy, &record, sizeof copy) == 0 ||
        !ui.ask({MessageIcon::Error, {}, kNetworkChangeWarning})) {
        unpin(record.ipAddr, steps.pinPaths);
        return ModifyIpOutcome::Unchanged;
    }
    const int result = ApplyNetworkSettings(record, copy, block, steps.timeouts);
    if (result < 0) {
        ui.notify({MessageIcon::Error, {}, kNotAccessibleText});
        unpin(record.ipAddr, steps.pinPaths);
        return ModifyIpOutcome::Failed;
    }
    ui.notify({MessageIcon::Information, {}, result == 0 ? "Modify IP OK." : "Modify IP Success."});
    unpin(record.ipAddr, steps.pinPaths);
    std::memcpy(&record, &copy, sizeof record);
    unpin(record.ipAddr, steps.pinPaths);
    return ModifyIpOutcome::Applied;
}

}  // namespace ksw
