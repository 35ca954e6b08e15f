/*
 * Builds the settings of a simulated switch, the short channel waits its tests use, and the record
 * a loopback search would make of it.
 */
#include "support/sim_devices.h"

#include "common/net_text.h"

namespace ksw::test {

ChannelTimeouts quickTimeouts(int ms) {
    ChannelTimeouts t;
    t.connectMs = t.loginMs = t.readWaitMs = t.putBlockMs = t.saveMs = t.passwordMs = ms;
    t.moduleWordsMs = t.importStartMs = t.importFinalMs = t.setNetworkMs = t.serviceMs = ms;
    t.firmwareStartMs = t.firmwareFinalMs = t.uploadStallMs = ms;
    t.networkResetPauseMs = ms;
    // The total answer wait is three single waits: 900 ms with the default 300.
    t.answerTotalMs = 3 * ms;
    return t;
}

SimDeviceConfig simSwitch(const char* bind, uint16_t modelId, uint32_t firmware, int protocol) {
    SimDeviceConfig d;
    d.modelId = modelId;
    d.serialNo = 0x1234;
    // Parse results are dereferenced unchecked, so bind must be valid dotted text.
    d.mac = *parseMac("02:4B:53:00:10:01");
    // The switch listens on and reports the same loopback address.
    d.bind = d.ip = *parseIp(bind);
    d.netmask = *parseIp("255.0.0.0");
    d.gateway = *parseIp("127.0.0.1");
    d.dns1 = *parseIp("10.0.0.53");
    d.dns2 = *parseIp("10.0.0.54");
    d.firmwareVersion = firmware;
    d.protocol = protocol;
    d.adminPassword = "secret";
    d.flags = kFlagPasswordProtected;
    d.name = "line-5";
    d.smtpPassword = "smtp pw";
    return d;
}

DeviceRecord recordOf(const SimDeviceConfig& device) {
    DeviceRecord r = discoveredRecord(device, 0);
    // Putting the administrator password in the record is what makes it unlocked.
    setFieldText(r.password, device.adminPassword);
    return r;
}

}  // namespace ksw::test
