/*
 * Tests the discovery wire format in both directions. buildDiscoveryRequests turns already-found
 * devices into two request datagrams: one with type 0x49 that lists model id and serial, and one
 * with type 0x48 that lists whole MAC addresses, with each device going to one list by its model
 * id. parseDiscoveryAnswer checks a reply against the expected sequence and interface address and
 * turns it into a DeviceRecord, or returns nothing. deviceWith and answer build the inputs with
 * fixed field values, so every expectation below can be traced byte by byte.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "discovery/search_protocol.h"

namespace ksw {
namespace {

// The first five MAC bytes are fixed and the last is macTail, so a device's position in the 0x48
// list can be read from its final byte.
DeviceRecord deviceWith(uint16_t modelId, uint16_t serial, uint8_t macTail) {
    DeviceRecord r;
    r.modelId = modelId;
    r.serialNo = serial;
    const uint8_t mac[6] = {0x00, 0x60, 0xE9, 0x00, 0x00, macTail};
    std::memcpy(r.mac, mac, 6);
    return r;
}

// With nothing found, each request is only its 6-byte header; 0xBEEF goes out low byte first as EF
// BE.
TEST(DiscoveryRequests, EmptyFoundListGivesBareHeaders) {
    auto requests = buildDiscoveryRequests({}, 0xBEEF);
    // type, 0, length 6 (big-endian), sequence (little-endian)
    const std::vector<uint8_t> identify = {0x49, 0x00, 0x00, 0x06, 0xEF, 0xBE};
    const std::vector<uint8_t> hello = {0x48, 0x00, 0x00, 0x06, 0xEF, 0xBE};
    EXPECT_EQ(requests.identify, identify);
    EXPECT_EQ(requests.hello, hello);
}

TEST(DiscoveryRequests, ListsSplitByFamily) {
    // 0x6018 with serial 0x0102 lands in the 0x49 list as 18 60 02 01 (4 bytes, length 6 + 4 =
    // 10); 0x3508 lands in the 0x48 list as its 6 MAC bytes (length 6 + 6 = 12).
    std::vector<DeviceRecord> found = {deviceWith(0x6018, 0x0102, 1), deviceWith(0x3508, 7, 2)};
    auto requests = buildDiscoveryRequests(found, 0x0001);
    const std::vector<uint8_t> identify = {0x49, 0, 0, 10, 0x01, 0x00,
                                           0x18, 0x60, 0x02, 0x01};  // modelId, serialNo (LE)
    const std::vector<uint8_t> hello = {0x48, 0, 0, 12, 0x01, 0x00, 0x00, 0x60, 0xE9, 0x00, 0x00, 0x02};
    EXPECT_EQ(requests.identify, identify);
    EXPECT_EQ(requests.hello, hello);
}

TEST(DiscoveryRequests, EachListStopsAt32Entries) {
    std::vector<DeviceRecord> found;
    for (int i = 0; i < 40; ++i) found.push_back(deviceWith(0x3508, static_cast<uint16_t>(i), static_cast<uint8_t>(i)));
    for (int i = 0; i < 40; ++i) found.push_back(deviceWith(0x6008, static_cast<uint16_t>(i), static_cast<uint8_t>(100 + i)));
    auto requests = buildDiscoveryRequests(found, 0);
    // 40 devices of each model go in, but only 32 are listed: 6 + 32 * 6 = 198 bytes, a length
    // small enough for header byte 3 alone.
    ASSERT_EQ(requests.hello.size(), 198u);
    EXPECT_EQ(requests.hello[3], 198);
    // Index 6 + 6 * 31 + 5 = 197 is the last byte of the 32nd MAC, whose macTail is i = 31.
    EXPECT_EQ(requests.hello[6 + 6 * 31 + 5], 31);  // the 32nd device is the last listed
    // 6 + 32 * 4 = 134: the 0x6008 devices fill the 4-byte model-and-serial list up to the same
    // limit.
    ASSERT_EQ(requests.identify.size(), 134u);
    EXPECT_EQ(requests.identify[3], 134);
}

// Builds a reply of the given length: type 0xC9, sequence low byte first at 4-5, port as a
// big-endian 32-bit value at 6-9, model id little-endian at 10-11, serial at 12-13, interface
// address at 14-17 and MAC at 18-23; only a 64-byte reply gets a name from byte 24.
std::vector<uint8_t> answer(size_t length, uint16_t sequence, uint16_t modelId, const char* interfaceIp) {
    std::vector<uint8_t> a(length, 0);
    a[0] = 0xC9;
    a[4] = static_cast<uint8_t>(sequence);
    a[5] = static_cast<uint8_t>(sequence >> 8);
    a[6] = 0x00, a[7] = 0x00, a[8] = 0x1F, a[9] = 0x90;  // web port 8080
    a[10] = static_cast<uint8_t>(modelId), a[11] = static_cast<uint8_t>(modelId >> 8);
    a[12] = 0x39, a[13] = 0x30;  // serial 12345
    // inet_addr yields network byte order and the bytes are copied as stored, so they match an
    // iface argument made the same way.
    uint32_t iface = inet_addr(interfaceIp);
    std::memcpy(&a[14], &iface, 4);
    const uint8_t mac[6] = {0x00, 0x60, 0xE9, 0x12, 0x34, 0x56};
    std::memcpy(&a[18], mac, 6);
    if (length == 64) std::memcpy(&a[24], "Vexon-2000 video server", 23);
    return a;
}

// A 24-byte reply has no name of its own: modelName comes from the catalogue entry for 0x3518,
// protocol is 0, and ipAddr is the datagram's source address, which is not a field of the packet.
TEST(DiscoveryAnswer, ShortAnswerBuildsRecordFromCatalogue) {
    const uint32_t iface = inet_addr("10.10.1.1"), source = inet_addr("10.10.1.20");
    auto record = parseDiscoveryAnswer(answer(24, 0x4242, 0x3518, "10.10.1.1"), 0x4242, iface, source);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->modelId, 0x3518);
    EXPECT_EQ(record->serialNo, 12345);
    EXPECT_EQ(record->webPort, 8080);
    EXPECT_EQ(record->protocol, 0);
    EXPECT_EQ(record->interfaceAddr, iface);
    EXPECT_EQ(record->ipAddr, source);
    EXPECT_EQ(fieldText(record->modelName), "KSW-508-MM-SC");
    EXPECT_EQ(record->mac[5], 0x56);
}

// A 64-byte reply sets protocol 1 and supplies its own name, so model 0x1280 needs no catalogue
// entry.
TEST(DiscoveryAnswer, LongAnswerCarriesItsOwnName) {
    const uint32_t iface = inet_addr("10.10.1.1");
    auto record = parseDiscoveryAnswer(answer(64, 7, 0x1280, "10.10.1.1"), 7, iface, 1);
    ASSERT_TRUE(record);  // not in the catalogue, accepted all the same
    EXPECT_EQ(record->protocol, 1);
    EXPECT_EQ(fieldText(record->modelName), "Vexon-2000 video server");
}

TEST(DiscoveryAnswer, InvalidAnswersAreDropped) {
    const uint32_t iface = inet_addr("10.10.1.1");
    struct Case {
        const char* what;
        std::vector<uint8_t> datagram;
    };
    std::vector<Case> cases = {
        {"length 25", answer(25, 7, 0x3508, "10.10.1.1")},
        {"length 63", answer(63, 7, 0x3508, "10.10.1.1")},
        {"sequence", answer(24, 8, 0x3508, "10.10.1.1")},
        {"other interface", answer(24, 7, 0x3508, "10.10.2.1")},
        {"unknown model in short answer", answer(24, 7, 0x1234, "10.10.1.1")},
    };
    auto wrongType = answer(24, 7, 0x3508, "10.10.1.1");
    // 0xC8 replaces the reply type 0xC9.
    wrongType[0] = 0xC8;
    cases.push_back({"type", wrongType});
    for (const auto& c : cases) EXPECT_FALSE(parseDiscoveryAnswer(c.datagram, 7, iface, 1)) << c.what;
}

}  // namespace
}  // namespace ksw
