#pragma once
// One device as the program knows it, and the document's table of devices.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ksw {

// A plain fixed-size record, created zero-filled and copied by value: dialogs and worker lists
// take whole copies and write them back whole. Addresses are IPv4 in network order.
struct DeviceRecord {
    uint16_t modelId = 0;  // low byte: the device's type code (0x80, 0x88: video server)
    uint16_t serialNo = 0;
    int32_t protocol = 0;  // 0: short discovery answer; 1: long answer (extended protocol)
    uint32_t interfaceAddr = 0;  // the workstation's interface on which the device answered
    uint8_t mac[6] = {};
    uint32_t ipAddr = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    uint16_t webPort = 0;
    char modelName[40] = {};  // NUL-terminated when shorter than 40 characters
    uint32_t firmwareVersion = 0;  // major bits 31-24, minor 23-16, release 15-8
    uint8_t flags = 0;  // bit 0: password protected; bit 1: inaccessible from here
    char serverName[31] = {};
    char password[17] = {};  // the unlock password the operator entered; empty: not unlocked
    char videoUser[16] = {};
    char videoPassword[16] = {};
    uint32_t dns1 = 0;
    uint32_t dns2 = 0;
    uint32_t ipConfigMode = 0;
    char location[81] = {};
    char infoText[1024] = {};
    uint32_t ext726A = 0;
    uint32_t ext726B = 0;
    uint8_t modulePresent[8] = {};
    char moduleName[8][17] = {};
    char moduleDesc[8][121] = {};
    char exportText[46] = {};
    uint8_t infoFetched = 0;
};

constexpr uint8_t kFlagPasswordProtected = 0x01;
constexpr uint8_t kFlagInaccessible = 0x02;

// Text of a fixed-size character field: up to its first NUL or its whole width.
std::string fieldText(const char* field, size_t width);
template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return fieldText(field, N);
}
// Copies text into a fixed-size field: at most maxChars characters, the rest zero-filled.
void setFieldText(char* field, size_t width, std::string_view text, size_t maxChars);
template <size_t N>
void setFieldText(char (&field)[N], std::string_view text, size_t maxChars = N - 1) {
    setFieldText(field, N, text, maxChars);
}

// Model catalogue: the name of a model identifier, or nothing when it is not listed.
std::optional<std::string_view> modelNameOf(uint16_t modelId);
size_t catalogueSize();

// Family tests on the model identifier.
bool isLx6008(uint16_t modelId);
bool isKsw508Family(uint16_t modelId);  // KSW-508 and QLB
bool isKsw726(uint16_t modelId);
bool isVideoServerByType(uint16_t modelId);
bool isVideoServerByName(const DeviceRecord& record);

// "Unlocked", "Locked" or "", followed by " Inaccessible" when bit 1 is set.
std::string statusText(const DeviceRecord& record);
// "%X.%X.%X", or "%X.%X" when the release is 0 or 0x30.
std::string firmwareText(uint32_t firmwareVersion);

// Appends record when no record of the list has its MAC address. True when appended.
bool insertIfNew(std::vector<DeviceRecord>& list, const DeviceRecord& record);

// The document's ordered list of devices. Row index in the device list = table index.
class DeviceTable {
public:
    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    DeviceRecord& at(size_t index) { return records_.at(index); }
    const DeviceRecord& at(size_t index) const { return records_.at(index); }
    void append(const DeviceRecord& record) { records_.push_back(record); }
    void clear() { records_.clear(); }
    std::vector<DeviceRecord>& records() { return records_; }
    const std::vector<DeviceRecord>& records() const { return records_; }

private:
    std::vector<DeviceRecord> records_;
};

// Bits of a change mask over a record's network settings: the boxes of the Modify IP dialog,
// and what a configuration file would change.
namespace change_mask {
constexpr uint64_t Dns1 = 0x1;
constexpr uint64_t IpAddress = 0x2;
constexpr uint64_t Netmask = 0x4;
constexpr uint64_t Gateway = 0x8;
constexpr uint64_t Dns2 = 0x400;
constexpr uint64_t AutoIp = uint64_t{1} << 53;
}  // namespace change_mask

}  // namespace ksw
