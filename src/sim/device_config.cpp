#include "sim/device_config.h"

#include <algorithm>

#include "common/format.h"
#include "discovery/device_record.h"

namespace ksw {

int effectiveInfoAnswer(const SimDeviceConfig& config) {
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

DeviceRecord discoveredRecord(const SimDeviceConfig& config, uint32_t interfaceAddr) {
    DeviceRecord record;
    record.modelId = config.modelId;
    record.serialNo = config.serialNo;
    record.protocol = config.protocol;
    record.interfaceAddr = interfaceAddr;
    std::copy(config.mac.begin(), config.mac.end(), record.mac);
    record.ipAddr = config.ip;
    record.netmask = config.netmask;
    record.gateway = config.gateway;
    record.webPort = config.webPort;
    record.firmwareVersion = config.firmwareVersion;
    record.flags = config.flags;
    record.dns1 = config.dns1;
    record.dns2 = config.dns2;
    record.ipConfigMode = config.ipConfigMode;
    setFieldText(record.modelName, effectiveModelName(config), sizeof record.modelName);
    setFieldText(record.serverName, config.name);
    setFieldText(record.location, config.location);
    return record;
}

}  // namespace ksw
