/*
 * Turns a device record into operator-facing text: a refusal message when the record's flags
 * forbid using the device, and the URL of its web console.
 */
#include "discovery/device_access.h"

#include "common/format.h"
#include "common/net_text.h"

namespace ksw {

std::optional<std::string> accessRefusal(const DeviceRecord& record) {
    if (record.flags & kFlagInaccessible) return formatMac(record.mac) + " is not accessable!";
    // A protected device counts as usable once the operator has entered a password, that is, once
    // the field's first byte is not NUL.
    if ((record.flags & kFlagPasswordProtected) && record.password[0] == '\0')
        return formatMac(record.mac) + " is password protected.\n Please select \"unlock\" function to get the rights.";
    return std::nullopt;
}

std::string webConsoleAddress(const DeviceRecord& record) {
    const std::string ip = formatIp(record.ipAddr);
    // The web port is added only for devices whose model name contains "Vexon"; every other device
    // gets the plain address.
    if (isVideoServerByName(record)) return formatString("http://%s:%d", ip.c_str(), record.webPort);
    return formatString("http://%s", ip.c_str());
}

}  // namespace ksw
