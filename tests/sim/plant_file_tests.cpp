// Reading plant descriptions: every key, the defaults, and messages for bad values.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "sim/simulator.h"
#include "sim_test_support.h"

namespace ksw {
namespace {

using simtest::ip;

// The first device gives every key. The loader accepts the // comment line inside this text, as
// well as a MAC in lowercase or with dashes.
const char* kPlant = R"({"devices": [
  {"modelId": "0x0726", "serialNo": 42, "mac": "02:00:00:00:00:0a", "ip": "10.0.0.5",
   "netmask": "255.255.255.0", "gateway": "10.0.0.1", "dns1": "10.0.0.2", "dns2": "10.0.0.3",
   "webPort": 8080, "protocol": 1, "modelName": "KSW-726 rev B", "firmware": "1.2.3",
   "flags": 3, "name": "core", "location": "Hall B", "ipConfigMode": 2,
   "modules": [{"slot": 0, "name": "FX-2", "desc": "fibre"}, {"slot": 7, "name": "TX-4"}],
   "adminPassword": "secret", "infoAnswer": 178, "netns": "plant-d1", "bind": "127.0.0.9",
   "faults": {"discovery": "wrongInterface", "info": "strayFirst", "delayMs": 50}},
  // Only the required keys; the rest take their defaults.
  {"modelId": 13576, "mac": "02-00-00-00-00-0B"}
]})";

TEST(PlantFile, ReadsEveryKeyAndFillsDefaults) {
    // The process ID in the file name keeps parallel test runs from writing the same file.
    std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_kswsim_plant.json";
    std::ofstream(path) << kPlant;
    std::string error;
    auto plant = Simulator::loadPlant(path, &error);
    // The file is removed before the assertions, so a failing assertion does not leave it behind.
    std::remove(path.c_str());
    ASSERT_TRUE(plant) << error;
    ASSERT_EQ(plant->size(), 2u);

    const SimDeviceConfig& d = (*plant)[0];
    EXPECT_EQ(d.modelId, 0x0726);
    EXPECT_EQ(d.serialNo, 42);
    // Lowercase input comes back in uppercase with colons.
    EXPECT_EQ(formatMac(d.mac), "02:00:00:00:00:0A");
    EXPECT_EQ(d.ip, ip("10.0.0.5"));
    EXPECT_EQ(d.netmask, ip("255.255.255.0"));
    EXPECT_EQ(d.gateway, ip("10.0.0.1"));
    EXPECT_EQ(d.dns1, ip("10.0.0.2"));
    EXPECT_EQ(d.dns2, ip("10.0.0.3"));
    EXPECT_EQ(d.webPort, 8080);
    EXPECT_EQ(d.protocol, 1);
    EXPECT_EQ(effectiveModelName(d), "KSW-726 rev B");
    // "1.2.3" becomes the major, minor and release numbers from the high byte down, with 0 in the
    // low byte.
    EXPECT_EQ(d.firmwareVersion, 0x01020300u);
    EXPECT_EQ(d.flags, 3);
    EXPECT_EQ(d.name, "core");
    EXPECT_EQ(d.location, "Hall B");
    EXPECT_EQ(d.ipConfigMode, 2u);
    // Only the listed slots are fitted. Slot 1 is not in the list.
    EXPECT_TRUE(d.modules[0].fitted && d.modules[7].fitted && !d.modules[1].fitted);
    EXPECT_EQ(d.modules[0].desc, "fibre");
    EXPECT_EQ(d.modules[7].name, "TX-4");
    EXPECT_EQ(d.adminPassword, "secret");
    EXPECT_EQ(effectiveInfoAnswer(d), 178);
    EXPECT_EQ(d.netns, "plant-d1");
    EXPECT_EQ(d.bind, ip("127.0.0.9"));
    EXPECT_EQ(d.faults.discovery, DiscoveryFault::WrongInterface);
    EXPECT_EQ(d.faults.info, InfoFault::StrayFirst);
    EXPECT_EQ(d.faults.delayMs, 50);

    const SimDeviceConfig& m = (*plant)[1];
    // 13576 in decimal is 0x3508 (3 * 4096 + 5 * 256 + 8), so the model ID can be given in decimal
    // as well as in hex text.
    EXPECT_EQ(m.modelId, 0x3508);
    EXPECT_EQ(m.serialNo, 0);
    EXPECT_EQ(m.webPort, 80);
    EXPECT_EQ(m.protocol, 0);
    // With no modelName or infoAnswer given, both come from the model and protocol. For model
    // 0x3508 on protocol 0 that is "KSW-508" and 86, as in the information answer tests.
    EXPECT_EQ(effectiveModelName(m), "KSW-508");
    EXPECT_EQ(effectiveInfoAnswer(m), 86);
    EXPECT_EQ(m.adminPassword, "");
    EXPECT_EQ(m.bind, 0u);
    EXPECT_TRUE(m.netns.empty());
    EXPECT_EQ(m.faults.discovery, DiscoveryFault::None);
    EXPECT_EQ(m.faults.info, InfoFault::None);
}

// loadPlant is given the JSON text itself in each case and a path at the end. The error must
// contain the expected fragment and is prefixed with the device index and key, as in
// devices[1].modelId.
TEST(PlantFile, RefusesBadValuesNamingDeviceAndKey) {
    const std::string ok = R"("modelId": 1, "mac": "02:00:00:00:00:01")";
    // The refused values include 70000, above the 16-bit range of a model ID; a hex text with G in
    // it; -1; a five-byte MAC; an octet of 256; protocol 2; four-part or non-numeric firmware;
    // flags 256, over one byte; a 31-character name against the 30-byte name field; slot 8; a
    // repeated slot; an unknown fault name; a negative delay; a misspelt key; a wrong top-level
    // key; and truncated JSON.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"devices": [{"mac": "02:00:00:00:00:01"}]})", "devices[0].modelId: missing"},
        {R"({"devices": [{)" + ok + R"(}, {"modelId": 70000, "mac": "02:00:00:00:00:02"}]})",
         "devices[1].modelId: expected a whole number"},
        {R"({"devices": [{"modelId": "0x12G4", "mac": "02:00:00:00:00:01"}]})", "modelId"},
        {R"({"devices": [{"modelId": -1, "mac": "02:00:00:00:00:01"}]})", "modelId"},
        {R"({"devices": [{"modelId": 1, "mac": "02:00:00:00:01"}]})", "mac: expected"},
        {R"({"devices": [{)" + ok + R"(, "ip": "10.0.0.256"}]})", "ip: expected a dotted"},
        {R"({"devices": [{)" + ok + R"(, "protocol": 2}]})", "protocol: expected one of 0 1"},
        {R"({"devices": [{)" + ok + R"(, "infoAnswer": 100}]})", "infoAnswer"},
        {R"({"devices": [{)" + ok + R"(, "firmware": "1.2.3.4"}]})", "firmware"},
        {R"({"devices": [{)" + ok + R"(, "firmware": "1.2x"}]})", "firmware"},
        {R"({"devices": [{)" + ok + R"(, "flags": 256}]})", "flags"},
        {R"({"devices": [{)" + ok + R"(, "name": ")" + std::string(31, 'n') + R"("}]})",
         "name: expected a text of at most 30"},
        {R"({"devices": [{)" + ok + R"(, "modules": [{"slot": 8}]}]})", "modules"},
        {R"({"devices": [{)" + ok + R"(, "modules": [{"slot": 1}, {"slot": 1}]}]})", "modules"},
        {R"({"devices": [{)" + ok + R"(, "faults": {"discovery": "loud"}}]})",
         "faults: discovery: expected one of"},
        {R"({"devices": [{)" + ok + R"(, "faults": {"delayMs": -5}}]})", "faults: delayMs"},
        {R"({"devices": [{)" + ok + R"(, "faluts": {}}]})", "faluts: unknown key"},
        {R"({"device": []})", "expected {\"devices\": [ ... ]}"},
        {R"({"devices": [)", "not valid JSON"},
    };
    // Only containment is checked, so each case names just the stable part of its message.
    for (const auto& [json, message] : cases) {
        std::string error;
        EXPECT_FALSE(Simulator::loadPlant(json, &error)) << json;
        EXPECT_NE(error.find(message), std::string::npos) << json << "\n -> " << error;
    }
    std::string error;
    EXPECT_FALSE(Simulator::loadPlant("/nonexistent/plant.json", &error));
    // A file that cannot be read gives exactly this message, starting with the path and with no
    // device prefix.
    EXPECT_EQ(error, "/nonexistent/plant.json: cannot read the file");
}

TEST(PlantFile, ReadsTheCommandChannelKeys) {
    std::string error;
    // The second device gives its model ID in decimal and sets only a command fault, so its other
    // command keys show their defaults.
    auto plant = Simulator::loadPlant(R"({"devices": [
      {"modelId": "0x6008", "mac": "02:00:00:00:00:0c", "smtpPassword": "mail#Pass",
       "infoText": "line 1\nline 2", "configText": "[x]\n", "moduleWords": [255, 4294967295],
       "importAnswer": "invalid", "importFunction": "snmp",
       "faults": {"command": "reset", "commandCode": "0x22"}},
      {"modelId": 1, "mac": "02:00:00:00:00:0d", "faults": {"command": "oneByteSegments"}}
    ]})", &error);
    ASSERT_TRUE(plant) << error;
    const SimDeviceConfig& d = (*plant)[0];
    // The # is kept as part of the value.
    EXPECT_EQ(d.smtpPassword, "mail#Pass");
    // The JSON escape \n becomes a real line end in the value.
    EXPECT_EQ(d.infoText, "line 1\nline 2");
    EXPECT_EQ(d.configText, "[x]\n");
    EXPECT_EQ(d.moduleWordA, 255u);
    // 4294967295 is the largest 32-bit value. 4294967296 is refused below.
    EXPECT_EQ(d.moduleWordB, 0xFFFFFFFFu);
    EXPECT_EQ(d.importAnswer, ImportAnswer::Invalid);
    EXPECT_EQ(d.importFunction, "snmp");
    EXPECT_EQ(d.faults.command, CommandFault::Reset);
    // commandCode is given as hex text; "0x22" is read as 0x22.
    EXPECT_EQ(d.faults.commandCode, 0x22);
    EXPECT_EQ((*plant)[1].faults.command, CommandFault::OneByteSegments);
    // When not given, commandCode is -1 and importAnswer is Accept.
    EXPECT_EQ((*plant)[1].faults.commandCode, -1);
    EXPECT_EQ((*plant)[1].importAnswer, ImportAnswer::Accept);

    const std::string ok = R"("modelId": 1, "mac": "02:00:00:00:00:01")";
    const std::vector<std::pair<std::string, std::string>> bad = {
        {R"("smtpPassword": ")" + std::string(46, 's') + R"(")", "smtpPassword: expected a text of at most 45"},
        {R"("moduleWords": [1])", "moduleWords: expected [A, B]"},
        {R"("moduleWords": [1, 4294967296])", "moduleWords"},
        {R"("importAnswer": "maybe")", "importAnswer: expected one of"},
        {R"("importFunction": ")" + std::string(31, 'f') + R"(")", "importFunction"},
        {R"("faults": {"command": "explode"})", "faults: command: expected one of"},
        {R"("faults": {"commandCode": 256})", "faults: commandCode"},
    };
    for (const auto& [key, message] : bad) {
        // Each bad key is placed after the valid required keys, so the key under test is the only
        // thing wrong.
        const std::string json = R"({"devices": [{)" + ok + ", " + key + "}]}";
        EXPECT_FALSE(Simulator::loadPlant(json, &error)) << json;
        EXPECT_NE(error.find(message), std::string::npos) << json << "\n -> " << error;
    }
}

}  // namespace
}  // namespace ksw
