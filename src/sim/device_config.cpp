/*
 * Derives what a simulated device reports when its configuration leaves a value open: the info
 * answer length, the model name, the info and configuration texts and the KSW-726 module words.
 * Each returns the configured value when set and otherwise builds one from the identity.
 * discoveredRecord passes the device's own discovery and info answers through the program's
 * parsers, and blockItemOwnedByKey tells plant loading which block items named keys already set.
 */
#include "sim/device_config.h"

#include <algorithm>

#include "common/format.h"
#include "config/generations.h"
#include "discovery/device_record.h"
#include "discovery/info_query.h"
#include "discovery/search_protocol.h"
#include "sim/discovery_responder.h"
#include "sim/info_responder.h"

namespace ksw {

int effectiveInfoAnswer(const SimDeviceConfig& config) {
    // A nonzero configured length wins. Otherwise model comes before protocol, so a KSW-726
    // answers 1186 even with protocol 1, and another model with protocol 0 answers 86.
    if (config.infoAnswer != 0) return config.infoAnswer;
    if (isKsw726(config.modelId)) return 1186;
    return config.protocol == 1 ? 178 : 86;
}

std::string effectiveModelName(const SimDeviceConfig& config) {
    if (!config.modelName.empty()) return config.modelName;
    auto name = modelNameOf(config.modelId);
    return name ? std::string(*name) : std::string();
}

std::string effectiveInfoText(const SimDeviceConfig& config) {
    if (!config.infoText.empty()) return config.infoText;
    return formatString("Model Name : %s\nMAC Address : %s\nIP Address : %s\nFirmware : %s\n",
                        effectiveModelName(config).c_str(), formatMac(config.mac).c_str(),
                        formatIp(config.ip).c_str(), firmwareText(config.firmwareVersion).c_str());
}

std::string effectiveConfigText(const SimDeviceConfig& config) {
    if (!config.configText.empty()) return config.configText;
    return formatString("[Kestrelwire Server Configuration File]\n\n# Model Name\nModelName\t%s\n\n"
                        "IPAddress\t%s\nNetmask\t%s\nGateway\t%s\n\n# ----------End of File----------\n",
                        effectiveModelName(config).c_str(), formatIp(config.ip).c_str(),
                        formatIp(config.netmask).c_str(), formatIp(config.gateway).c_str());
}

NetworkSettings networkSettingsOf(const SimDeviceConfig& c) {
    return {c.ip, c.netmask, c.gateway, c.dns1, c.dns2, c.ipConfigMode};
}

void setNetworkSettings(SimDeviceConfig& c, const NetworkSettings& s) {
    c.ip = s.ipAddr;
    c.netmask = s.netmask;
    c.gateway = s.gateway;
    c.dns1 = s.dns1;
    c.dns2 = s.dns2;
    c.ipConfigMode = s.ipConfigMode;
}

DeviceRecord discoveredRecord(const SimDeviceConfig& config, uint32_t interfaceAddr) {
    // The device's own answers, without the faults a test may have given it, read by the
    // program's own parsers: the record holds exactly what a search fills in.
    SimDeviceConfig answering = config;
    // The faults are cleared on a copy, so a Silent or malformed-answer fault cannot leave the
    // record empty; config itself keeps them.
    answering.faults = {};
    constexpr uint16_t kSequence = 1;
    // With an empty found list, listsDevice matches nothing. One sequence number is used to build,
    // answer and parse, so the parser's sequence check passes.
    const DiscoveryRequests requests = buildDiscoveryRequests({}, kSequence);
    std::optional<DeviceRecord> record;
    // discoveryAnswer only answers the request of the device's family ('I' for an LX6008, 'H' for
    // any other), so at most one of the two yields an answer. No parsable answer gives a default
    // record.
    for (const std::vector<uint8_t>* request : {&requests.identify, &requests.hello}) {
        if (auto answer = discoveryAnswer(answering, *request, interfaceAddr))
            record = parseDiscoveryAnswer(*answer, kSequence, interfaceAddr, config.ip);
        if (record) break;
    }
    if (!record) return {};
    const std::vector<uint8_t> info = buildInfoAnswer(answering, kSequence, effectiveInfoAnswer(answering));
    applyInfoAnswer(*record, info, kSequence);
    record->infoFetched = 1;
    return *record;
}

std::pair<uint32_t, uint32_t> effectiveModuleWords(const SimDeviceConfig& config) {
    if (config.moduleWordA || config.moduleWordB) return {config.moduleWordA, config.moduleWordB};
    if (!isKsw726(config.modelId)) return {0, 0};
    uint32_t ports = 0;
    for (size_t slot = 0; slot < config.modules.size(); ++slot) {
        if (!config.modules[slot].fitted) continue;
        // Slots 0-5 own four bits each (bits 0-23), and slots 6 and 7 own one bit each (24, 25).
        // Bits 26-29 go into word A only. Example: with slots 0 and 6 fitted, ports is 0x0100000F,
        // so the words are 0x3D00000F and 0x0100000F.
        ports |= slot < 6 ? 0xFu << (4 * slot) : 1u << (24 + (slot - 6));
    }
    return {ports | (0xFu << 26), ports};
}

const char* blockItemOwnedByKey(const SimDeviceConfig& config, int id) {
    const bool lx6008 = isLx6008(config.modelId);
    switch (id) {
        case item::IpAddress: return "ip";
        case item::Netmask: return "netmask";
        case item::Gateway: return "gateway";
        case item::Dns1: return "dns1";
        case item::Dns2: return lx6008 ? nullptr : "dns2";  // the LX6008's block keeps its own
        // ipConfigMode maps to Lx6008Dhcp on an LX6008 and to AutoIpMode on other models; the
        // other model's item stays free for blockItems.
        case item::Lx6008Dhcp: return lx6008 ? "ipConfigMode" : nullptr;
        case item::AutoIpMode: return lx6008 ? nullptr : "ipConfigMode";
        case item::Name: return "name";
        case item::Location: return "location";
        default: break;
    }
    if (id != item::OldLocation) return nullptr;
    // Blocks without item 187 keep the device's location in item 17.
    DeviceRecord identity;
    identity.modelId = config.modelId;
    identity.firmwareVersion = config.firmwareVersion;
    auto rows = selectGenerations(identity);
    // When no generation row matches, item 17 stays free.
    return !rows.empty() && !rows.front()->hasItem(item::Location) ? "location" : nullptr;
}

}  // namespace ksw
