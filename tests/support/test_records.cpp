/*
 * Fills device records by hand with the fields a search would set, and adds module entries, for
 * tests with no device behind them.
 */
#include "support/test_records.h"

#include <algorithm>

#include "common/net_text.h"

namespace ksw::test {

DeviceRecord makeRecord(uint16_t modelId, const char* ip, uint8_t lastMacByte, const char* name) {
    DeviceRecord r;
    r.modelId = modelId;
    // The model name is set only when the catalogue knows modelId.
    if (auto catalogued = modelNameOf(modelId)) setFieldText(r.modelName, *catalogued);
    r.ipAddr = *parseIp(ip);
    r.netmask = *parseIp("255.255.255.0");
    const uint8_t mac[6] = {0x02, 0x4B, 0x53, 0x00, 0x00, lastMacByte};
    std::copy(mac, mac + 6, r.mac);
    setFieldText(r.serverName, name);
    // Serial and last MAC byte match: lastMacByte 7 gives serial 7 and a MAC ending 07.
    r.serialNo = lastMacByte;
    r.firmwareVersion = 0x01020300;
    r.infoFetched = 1;
    return r;
}

void fitModule(DeviceRecord& record, int slot, const char* name, const char* description) {
    // slot is used unchecked as an index, so it must be 0-7.
    record.modulePresent[slot] = 1;
    setFieldText(record.moduleName[slot], name);
    setFieldText(record.moduleDesc[slot], description);
}

}  // namespace ksw::test
