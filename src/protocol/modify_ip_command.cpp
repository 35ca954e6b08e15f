/*
 * Runs Modify IP for one device: pins the path, reads the settings block, lets the edit callback
 * change a byte copy of the record, asks the warning, sends the copy with the block, and only then
 * copies it back into the record. The prompter is told of a failed read or apply and of success;
 * each return path unpins first.
 */
#include "protocol/modify_ip_command.h"

#include <cstring>
#include <type_traits>

#include "protocol/operations.h"
#include "protocol/result_codes.h"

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

}  // namespace

ModifyIpOutcome runModifyIp(DeviceRecord& record, const DeviceContext& context, const ModifyIpEdit& edit) {
    Prompter& ui = context.prompter;
    PathPinner& pinner = context.pinner;
    // Pinned before the read, so the read and the later apply go out over the same pinned path.
    pinner.pin(record.interfaceAddr, record.mac, record.ipAddr);
    std::vector<uint8_t> block;
    if (ReadNetworkSettings(record, block, context.timeouts) != 0) {
        ui.notify({MessageIcon::Information, {}, kNotAccessibleText});
        pinner.unpin(record.ipAddr);
        return ModifyIpOutcome::NotReachable;
    }
    DeviceRecord copy;
    std::memcpy(&copy, &record, sizeof copy);
    // With an empty callback, Cancel, or OK without a change, the outcome is Unchanged;
    // short-circuiting means the warning is asked only when the copy differs.
    const bool edited = edit && edit(copy);
    if (!edited || std::memcmp(&copy, &record, sizeof copy) == 0 ||
        !ui.ask({MessageIcon::Error, {}, kNetworkChangeWarning})) {
        pinner.unpin(record.ipAddr);
        return ModifyIpOutcome::Unchanged;
    }
    // The block from the read goes into the apply; a negative result is failure, and any other
    // result counts as applied, kResultOk with the OK text, the rest with the Success text.
    const int result = ApplyNetworkSettings(record, copy, block, context.timeouts);
    if (result < 0) {
        ui.notify({MessageIcon::Error, {}, kNotAccessibleText});
        pinner.unpin(record.ipAddr);
        return ModifyIpOutcome::Failed;
    }
    ui.notify({MessageIcon::Information, {}, result == kResultOk ? "Modify IP OK." : "Modify IP Success."});
    // Unpinned under the old address before the record takes the copy, and again under the new one
    // after.
    pinner.unpin(record.ipAddr);
    std::memcpy(&record, &copy, sizeof record);
    pinner.unpin(record.ipAddr);
    return ModifyIpOutcome::Applied;
}

}  // namespace ksw
