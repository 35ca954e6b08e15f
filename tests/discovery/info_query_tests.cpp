/*
 * Exercises the device information exchange. applyInfoAnswer is fed hand-built answers to show
 * which lengths each protocol and model accept, which fields each answer shape fills or leaves
 * alone, and that a header mismatch writes nothing. queryDeviceInfo is then run against a UDP
 * responder on a loopback address. The responder can answer with a wrong sequence first or stay
 * silent, which lets the tests count requests and time the failure.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "discovery/info_query.h"
#include "discovery/search_protocol.h"
#include "platform/socket.h"

namespace ksw {
namespace {

// An answer of the given length; the fields are laid out in a buffer of the largest answer and
// the result cut to length, so lengths that are not valid shapes can be built as well.
std::vector<uint8_t> infoAnswer(size_t length, uint16_t sequence) {
    // The buffer is built at the full kInfoAnswerWithModules size, so every offset written below
    // is in range before the resize cuts it to the requested length.
    std::vector<uint8_t> a(kInfoAnswerWithModules, 0);
    a[0] = 0x81;
    // The sequence goes in bytes 4-5, low byte first.
    a[4] = static_cast<uint8_t>(sequence);
    a[5] = static_cast<uint8_t>(sequence >> 8);
    a[22] = 0x00, a[23] = 0x03, a[24] = 0x02, a[25] = 0x01;  // firmware 1.2.3, LSB first
    a[26] = 0x01;                                            // password protected
    std::memcpy(&a[28], "Line-7 switch", 13);
    const uint8_t mask[4] = {255, 255, 255, 0}, gateway[4] = {10, 0, 0, 254};
    std::memcpy(&a[78], mask, 4);
    std::memcpy(&a[82], gateway, 4);
    // Only the 98- and 178-byte shapes carry the DNS servers and the address-assignment word. The
    // 1186-byte shape uses bytes 90-97 as the eight module-present flags instead.
    if (length == 98 || length == 178) {
        const uint8_t dns1[4] = {10, 0, 0, 53}, dns2[4] = {10, 0, 0, 54};
        std::memcpy(&a[86], dns1, 4);
        std::memcpy(&a[90], dns2, 4);
        a[94] = 0x05;  // address-assignment word, LSB first
    }
    // The location text starts at byte 98, but only in the 178-byte shape.
    if (length == 178) std::memcpy(&a[98], "Hall 3, cabinet 12", 18);
    if (length == 1186) {
        a[90] = 1;  // slot 1 fitted
        a[97] = 1;  // slot 8 fitted
        std::memcpy(&a[98], "KSW-M4TX", 8);
        // Module names are 16-byte fields from byte 98, so slot 8 starts at 98 + 16 * 7 = 210. The
        // descriptions start at 226, after all eight names.
        std::memset(&a[98 + 16 * 7], 'G', 16);  // a name of the full 16 characters
        std::memcpy(&a[226], "Four copper ports", 17);
    }
    a.resize(length);
    return a;
}

// dns1, ipConfigMode and location get recognisable values, so a test can tell whether an answer
// overwrote them.
DeviceRecord recordFor(int protocol, uint16_t modelId) {
    DeviceRecord r;
    r.protocol = protocol;
    r.modelId = modelId;
    r.dns1 = 0x11111111;
    r.ipConfigMode = 0x22;
    setFieldText(r.location, "kept");
    return r;
}

TEST(InfoAnswer, AcceptanceByLengthProtocolAndModel) {
    struct Case {
        int protocol;
        uint16_t modelId;
        size_t length;
        bool accepted;
    };
    // By these cases, 86 bytes is accepted for either protocol, while 98 and 178 bytes need
    // protocol 1. 1186 bytes is accepted only for model 0x0726, and 85 and 87 bytes never are.
    const Case cases[] = {
        {1, 0x3508, 178, true},  {1, 0x3508, 98, true},  {0, 0x3508, 178, false},
        {0, 0x3508, 98, false},  {0, 0x3508, 86, true},  {1, 0x3508, 86, true},
        {0, 0x0726, 1186, true}, {0, 0x3508, 1186, false}, {0, 0x3508, 85, false},
        {0, 0x3508, 87, false},
    };
    for (const auto& c : cases) {
        DeviceRecord r = recordFor(c.protocol, c.modelId);
        EXPECT_EQ(applyInfoAnswer(r, infoAnswer(c.length, 9), 9), c.accepted)
            << "protocol " << c.protocol << " model " << std::hex << c.modelId << std::dec << " length " << c.length;
    }
}

TEST(InfoAnswer, FieldsOfEachShape) {
    DeviceRecord common = recordFor(0, 0x3508);
    // The 86-byte answer sets firmware, flags, name, mask and gateway. Firmware bytes 00 03 02 01,
    // read low byte first, give 0x01020300.
    ASSERT_TRUE(applyInfoAnswer(common, infoAnswer(86, 1), 1));
    EXPECT_EQ(common.firmwareVersion, 0x01020300u);
    EXPECT_EQ(common.flags, 1);
    EXPECT_EQ(fieldText(common.serverName), "Line-7 switch");
    EXPECT_EQ(common.netmask, inet_addr("255.255.255.0"));
    EXPECT_EQ(common.gateway, inet_addr("10.0.0.254"));
    EXPECT_EQ(common.dns1, 0x11111111u);  // not carried by an 86-byte answer
    EXPECT_EQ(common.ipConfigMode, 0x22u);
    EXPECT_EQ(fieldText(common.location), "kept");

    DeviceRecord located = recordFor(1, 0x3508);
    ASSERT_TRUE(applyInfoAnswer(located, infoAnswer(178, 1), 1));
    EXPECT_EQ(located.dns1, inet_addr("10.0.0.53"));
    EXPECT_EQ(located.dns2, inet_addr("10.0.0.54"));
    EXPECT_EQ(located.ipConfigMode, 5u);
    EXPECT_EQ(fieldText(located.location), "Hall 3, cabinet 12");

    DeviceRecord extended = recordFor(1, 0x3508);
    ASSERT_TRUE(applyInfoAnswer(extended, infoAnswer(98, 1), 1));
    // A 98-byte answer carries no location, so the earlier value stays.
    EXPECT_EQ(fieldText(extended.location), "kept");

    DeviceRecord modular = recordFor(0, 0x0726);
    ASSERT_TRUE(applyInfoAnswer(modular, infoAnswer(1186, 1), 1));
    EXPECT_EQ(modular.modulePresent[0], 1);
    EXPECT_EQ(modular.modulePresent[1], 0);
    EXPECT_EQ(modular.modulePresent[7], 1);
    EXPECT_EQ(fieldText(modular.moduleName[0]), "KSW-M4TX");
    EXPECT_EQ(fieldText(modular.moduleName[7]), std::string(16, 'G'));
    EXPECT_EQ(fieldText(modular.moduleDesc[0]), "Four copper ports");
    // The 1186-byte answer leaves dns1 as it was.
    EXPECT_EQ(modular.dns1, 0x11111111u);

    DeviceRecord modularShort = recordFor(0, 0x0726);
    ASSERT_TRUE(applyInfoAnswer(modularShort, infoAnswer(86, 1), 1));
    // A short answer for the modular model leaves every module slot empty.
    EXPECT_EQ(modularShort.modulePresent[0], 0);
}

// Three headers are rejected: byte 1 not zero, byte 0 not 0x81, and a sequence other than the one
// passed. None of them writes a field, as firmwareVersion staying 0 shows.
TEST(InfoAnswer, HeaderMustMatch) {
    DeviceRecord r = recordFor(0, 0x3508);
    auto byte1 = infoAnswer(86, 3);
    byte1[1] = 1;
    EXPECT_FALSE(applyInfoAnswer(r, byte1, 3));
    auto type = infoAnswer(86, 3);
    type[0] = 0x80;
    EXPECT_FALSE(applyInfoAnswer(r, type, 3));
    EXPECT_FALSE(applyInfoAnswer(r, infoAnswer(86, 3), 4));
    EXPECT_EQ(r.firmwareVersion, 0u);
}

TEST(InfoRequest, Bytes) {
    auto request = buildInfoRequest(0xA1B2);
    // The request is 01 00 00 06 followed by the sequence low byte first, so 0xA1B2 gives B2 A1.
    const std::array<uint8_t, 6> expected = {0x01, 0x00, 0x00, 0x06, 0xB2, 0xA1};
    EXPECT_EQ(request, expected);
}

// A device on a loopback address that answers the n-th request of each query with a stray
// datagram before the real answer, or never.
class LoopbackDevice {
public:
    // Binds a UDP socket on kDevicePort at the given address and serves from a thread. Tests
    // assert bound() before querying.
    LoopbackDevice(const char* address, int strayAnswers, bool silent = false)
        : strayAnswers_(strayAnswers), silent_(silent) {
        socket_ = Socket::udp();
        bound_ = socket_.bind(inet_addr(address), kDevicePort);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackDevice() {
        // serve() checks stop_ after each wait of at most 20 ms, so the join returns soon after.
        stop_ = true;
        thread_.join();
    }
    bool bound() const { return bound_; }
    int requests() const { return requests_; }

private:
    void serve() {
        while (!stop_) {
            if (waitReadable(socket_, 20) != 1) continue;
            uint8_t request[64];
            uint32_t from = 0;
            uint16_t port = 0;
            long n = socket_.receiveFrom(request, &from, &port);
            // Only 6-byte datagrams, the size of an info request, count as requests.
            if (n != 6) continue;
            ++requests_;
            if (silent_) continue;
            uint16_t sequence = static_cast<uint16_t>(request[4] | (request[5] << 8));
            // The first strayAnswers requests are answered with sequence + 1, which the query must
            // reject. Later requests get the true sequence.
            auto reply = infoAnswer(86, requests_ <= strayAnswers_ ? static_cast<uint16_t>(sequence + 1) : sequence);
            socket_.sendTo(from, port, reply);
        }
    }
    Socket socket_;
    bool bound_ = false;
    int strayAnswers_;
    bool silent_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// The stray answer uses up the first attempt and the second request succeeds, giving two requests
// and a result of 0.
TEST(InfoQuery, StrayDatagramUsesUpOneAttempt) {
    LoopbackDevice device("127.0.0.21", 1);
    ASSERT_TRUE(device.bound());
    DeviceRecord r = recordFor(0, 0x3508);
    r.ipAddr = inet_addr("127.0.0.21");
    EXPECT_EQ(queryDeviceInfo(r), 0);
    EXPECT_EQ(device.requests(), 2);
    EXPECT_EQ(fieldText(r.serverName), "Line-7 switch");
}

// With three stray answers every attempt fails, so the query returns -1 and leaves the record
// unwritten.
TEST(InfoQuery, ThreeStrayAnswersFail) {
    LoopbackDevice device("127.0.0.22", 3);
    ASSERT_TRUE(device.bound());
    DeviceRecord r = recordFor(0, 0x3508);
    r.ipAddr = inet_addr("127.0.0.22");
    EXPECT_EQ(queryDeviceInfo(r), -1);
    EXPECT_EQ(r.firmwareVersion, 0u);
}

// With no answer at all, exactly three requests go out and the failure comes after 290 ms to 1 s.
TEST(InfoQuery, SilentDeviceEndsAfterThreeWaits) {
    LoopbackDevice device("127.0.0.23", 0, true);
    ASSERT_TRUE(device.bound());
    DeviceRecord r = recordFor(0, 0x3508);
    r.ipAddr = inet_addr("127.0.0.23");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queryDeviceInfo(r), -1);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 290);
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(device.requests(), 3);
}

}  // namespace
}  // namespace ksw
