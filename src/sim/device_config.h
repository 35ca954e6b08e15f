#pragma once
// What one simulated device is: its identity, its settings as the information query reports
// them, where its sockets live, and which faults it plays. A plain struct, filled from a plant
// file (plant_file.h) or directly by tests; later protocol handlers read the same struct.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "common/net_text.h"
#include "discovery/device_record.h"
#include "protocol/frames.h"
#include "sim/flash_config.h"

namespace ksw {

enum class DiscoveryFault {
    None,
    Silent,          // no answer at all
    WrongLength,     // 25 bytes instead of 24, 63 instead of 64
    WrongType,       // byte 0 is not 0xC9
    WrongSequence,   // bytes 4-5 are not the request's sequence number
    WrongInterface,  // bytes 14-17 name another address than the request's source
    UnknownModel,    // model identifier 0x1234, which the catalogue does not list
};

enum class InfoFault {
    None,
    Silent,
    StrayFirst,   // the first answer to each query carries a wrong sequence number
    BadByte1,     // byte 1 is 1 instead of 0
    WrongLength,  // one byte short of the configured length
};

// Faults of the command channel (TCP port 4000). All but Refuse hit the answers to one
// command code (SimFaults::commandCode) or, by default, to every command.
enum class CommandFault {
    None,
    Refuse,           // no listener: every connection is refused
    OneByteSegments,  // each answer goes out one byte per TCP segment
    WrongCode,        // byte 0 of the answer is not the request's code
    WrongStatus,      // the status byte (or the challenge's 4) is wrong
    CloseMidAnswer,   // half of the answer, then the connection is closed
    OversizedLength,  // length-prefixed answers announce more than they send, then go quiet
    EndlessAnswer,    // length-prefixed answers announce 65535 bytes and trickle filler for ever
    StopAnswering,    // from the first hit on, the device reads requests but answers none
    Reset,            // the command takes effect, then the connection is reset instead of answered
};

struct SimFaults {
    DiscoveryFault discovery = DiscoveryFault::None;
    InfoFault info = InfoFault::None;
    int delayMs = 0;  // every answer leaves this long after its request arrived
    CommandFault command = CommandFault::None;
    int commandCode = -1;  // the command whose answers the fault hits; -1: every command
};

// How the device answers CMD_IMPORT_FILE.
enum class ImportAnswer {
    Accept,   // first answer status 0, final answer status 0; the header's settings are applied
    Refuse,   // first answer status 1: the upload never starts
    Invalid,  // final answer status 0xFD naming importFunction
    Silent,   // no final answer
};

struct SimModule {
    bool fitted = false;
    std::string name;  // at most 16 characters
    std::string desc;  // at most 120 characters
};

// Field widths of the answers; longer texts are refused when a plant is loaded.
constexpr size_t kSimModelNameMax = 40;
constexpr size_t kSimNameMax = 30;
constexpr size_t kSimLocationMax = 80;
constexpr size_t kSimModuleNameMax = 16;
constexpr size_t kSimModuleDescMax = 120;
constexpr size_t kSimSmtpPasswordMax = 45;
constexpr size_t kSimInfoTextMax = 1023;
constexpr size_t kSimImportFunctionMax = 30;
constexpr size_t kSimConfigTextMax = 16 * 1024 * 1024;
constexpr uint16_t kSimPort = 4000;

// What a switch's settings block holds beyond the plant keys: what a switch fresh from the
// factory holds, or that with the settings of a working plant on top (VLANs, a trunk, static
// MAC records, rate limits and port lock on the KSW-508/QLB and KSW-726 blocks).
enum class SimBlockSettings { Plant, Factory };

// A value for one settings-block item: a number (addresses in network order) or a text.
using SimBlockValue = std::variant<uint32_t, std::string>;

struct SimDeviceConfig {
    uint16_t modelId = 0;
    uint16_t serialNo = 0;
    MacAddress mac{};
    // Addresses in network order.
    uint32_t ip = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    uint32_t dns1 = 0;
    uint32_t dns2 = 0;
    uint16_t webPort = 80;
    int protocol = 0;        // 0: 24-byte discovery answer; 1: 64-byte answer
    std::string modelName;   // long answer's name; empty: the catalogue name
    uint32_t firmwareVersion = 0;  // major bits 31-24, minor 23-16, release 15-8
    uint8_t flags = 0;       // bit 0 password protected, bit 1 inaccessible
    std::string name;
    std::string location;
    uint32_t ipConfigMode = 0;
    std::array<SimModule, 8> modules{};  // KSW-726 slots 1 to 8
    // The command channel's login password. Empty, like a switch whose password was never set
    // (flags bit 0 clear): the program then logs in with the empty password it holds.
    std::string adminPassword;
    // The SMTP password of the e-mail warning. The switch keeps it apart from its settings
    // block: item 151 of the block it hands out is empty, or whatever blockItems put there, and
    // only CMD_GET_SMTP_PASSWORD tells the password itself.
    std::string smtpPassword;
    // The length of the settings block CMD_GET_BLOCK hands out (the block cut, or padded with
    // zeros); 0: the block as it is. Plays firmware whose block is laid out otherwise.
    size_t blockAnswerSize = 0;
    // Settings-block items by id, written over the fresh block's values. Plant files may name
    // only items the device's block holds, and none that the keys above already set
    // (blockItemOwnedByKey).
    std::map<int, SimBlockValue> blockItems;
    SimBlockSettings blockSettings = SimBlockSettings::Plant;
    std::string infoText;      // CMD_GET_INFO; empty: a text made from the identity
    std::string configText;    // CMD_EXPORT_FILE; empty: a short file made from the identity
    uint32_t moduleWordA = 0;  // CMD_GET_MODULE_WORDS; both 0: made from the fitted modules
    uint32_t moduleWordB = 0;
    ImportAnswer importAnswer = ImportAnswer::Accept;
    std::string importFunction = "snmp";  // named by ImportAnswer::Invalid; 30 characters: no NUL
    int infoAnswer = 0;      // 86, 98, 178 or 1186; 0: chosen by model and protocol
    std::string netns;       // network namespace of the sockets; empty: the current one
    uint32_t bind = 0;       // local address of UDP port 4000; 0.0.0.0 also receives broadcasts
    SimFaults faults;
    SimFlashConfig flash;  // firmware uploads (flash_receiver.h)
};

// The information answer length a device sends: its configured one, else 1186 for a
// KSW-726, 178 for a long-protocol device and 86 otherwise.
int effectiveInfoAnswer(const SimDeviceConfig& config);
// The model name of the long answer: the configured one, else the catalogue name.
std::string effectiveModelName(const SimDeviceConfig& config);
// The record the program makes of this device when it answers a search on the workstation's
// interface interfaceAddr and then the information query (no password entered).
DeviceRecord discoveredRecord(const SimDeviceConfig& config, uint32_t interfaceAddr);
// The device's own network settings, as CMD_SET_NETWORK and the import header carry them.
NetworkSettings networkSettingsOf(const SimDeviceConfig& config);
void setNetworkSettings(SimDeviceConfig& config, const NetworkSettings& settings);
// The texts of CMD_GET_INFO and CMD_EXPORT_FILE: the configured ones, else made from the
// device's identity.
std::string effectiveInfoText(const SimDeviceConfig& config);
std::string effectiveConfigText(const SimDeviceConfig& config);
// The KSW-726's module words: the configured ones, or (both 0) bit p for each port of a fitted
// module (slots 0-5: ports 1-1 to 6-4, slots 6 and 7: G-1 and G-2) in both words, and the four
// trunks in word A.
std::pair<uint32_t, uint32_t> effectiveModuleWords(const SimDeviceConfig& config);

// The plant key that sets a block item for the device (its network settings, name, location,
// SMTP password), or null when the item is free for blockItems.
const char* blockItemOwnedByKey(const SimDeviceConfig& config, int id);

}  // namespace ksw
