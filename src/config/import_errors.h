#pragma once
// The error mask of an import: one bit per function group whose settings the file got wrong.
// The importers also mark the groups they touched with the same bits in the change mask.

#include <cstdint>
#include <optional>
#include <string>

namespace ksw {

namespace import_group {
constexpr uint32_t System = 0x00000001;
constexpr uint32_t UserPassword = 0x00000002;  // no message of its own
constexpr uint32_t AccessibleIp = 0x00000004;
constexpr uint32_t Port = 0x00000008;
constexpr uint32_t Network = 0x00000010;
constexpr uint32_t Time = 0x00000020;
constexpr uint32_t PortTrunking = 0x00000040;
constexpr uint32_t CommRedundancy = 0x00000080;
constexpr uint32_t Qos = 0x00000200;
constexpr uint32_t Vlan = 0x00000400;
constexpr uint32_t IgmpSnooping = 0x00000800;
constexpr uint32_t StaticMulticast = 0x00001000;
constexpr uint32_t RateLimiting = 0x00002000;
constexpr uint32_t PortLock = 0x00004000;
constexpr uint32_t StaticUnicast = 0x00008000;
constexpr uint32_t EmailWarning = 0x00010000;
constexpr uint32_t RelayAlarm = 0x00020000;
constexpr uint32_t LineSwap = 0x00040000;
constexpr uint32_t SetDeviceIp = 0x00080000;
constexpr uint32_t Mirror = 0x00100000;
constexpr uint32_t ModelName = 0x00200000;   // no message of its own
constexpr uint32_t FileHeader = 0x00400000;  // no message of its own
constexpr uint32_t Snmp = 0x00800000;
constexpr uint32_t Gmrp = 0x01000000;
constexpr uint32_t Bandwidth = 0x02000000;
constexpr uint32_t Cf = 0x04000000;
constexpr uint32_t Dot1x = 0x08000000;
}  // namespace import_group

// The operator's message for the first set bit of the mask in the groups' fixed order, or
// nothing when no bit with a message is set (the import then fails silently).
std::optional<std::string> importErrorMessage(uint32_t errorMask);

}  // namespace ksw
