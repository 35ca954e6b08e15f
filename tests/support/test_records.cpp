#include "support/test_records.h"

#include <algorithm>

#include "common/net_text.h"

namespace ksw::test {

DeviceRecord makeRecord(uint16_t modelId, const char* ip, uint8_t lastMacByte, const char* name) {
    DeviceRecord r;
    r.modelId = modelId;
    if (auto catalogued = modelNameOf(modelId)) setFieldText(r.modelName, *catalogued);
    r.ipAddr = *parseIp(ip);
    r.netmask = *parseIp("255.255.255.0");
    const uint8_t mac[6] = {0x02, 0x4B, 0x53, 0x00, 0x00, lastMacByte};
    std::copy(mac, mac + 6, r.mac);
    setFieldText(r.serverName, name);
    r.serialNo = lastMacByte;
    r.firmwareVersion = 0x01020300;
    r.infoFetched = 1;
    return r;
}

}  // namespace ksw::test
