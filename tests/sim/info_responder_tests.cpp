// The simulated devices' answers to the information query, over loopback.

#include <gtest/gtest.h>

#include <string>

#include "sim/simulator.h"
#include "sim_test_support.h"

namespace ksw {
namespace {

using namespace simtest;

// Gives a value to every field the information answer can carry, so that each field's position
// shows in the answer bytes. kCommon and the expected bytes below are written from these same
// values, so a change here needs the matching change there. Module slots 0 and 7 are the first and
// last of the eight.
SimDeviceConfig detailed(const char* bind) {
    SimDeviceConfig d;
    d.modelId = 0x3508;
    d.mac = *parseMac("00:11:22:33:44:55");
    d.bind = ip(bind);
    d.firmwareVersion = 0x01020300;  // "1.2.3"
    d.flags = 0x03;
    d.name = "Line-3 switch";
    d.netmask = ip("255.255.255.0");
    d.gateway = ip("192.168.1.254");
    d.dns1 = ip("8.8.4.4");
    d.dns2 = ip("9.9.9.9");
    d.ipConfigMode = 0x00010002;
    d.location = "Hall B";
    d.modules[0] = {true, "FX-2", "Two fibre ports"};
    d.modules[7] = {true, "TX-4", "Four copper ports"};
    return d;
}

// Zero-pads a text to a fixed field width, as the answer's text fields are. For example,
// text("Hall B", 80) gives 6 letters and 74 zero bytes. A longer text is cut to width by resize.
Bytes text(const std::string& s, size_t width) {
    Bytes b(s.begin(), s.end());
    b.resize(width, 0);
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The 86-byte answer of the device above to sequence number 0xA55A.
const Bytes kCommon = concat({
    {0x81, 0x00, 0x00, 0x56},  // type, 0, length 86 (not examined by the querier)
    {0x5A, 0xA5},              // sequence number, LSB first
    Bytes(16, 0),              // 6-21 unused
    {0x00, 0x03, 0x02, 0x01},  // firmware, LSB first: release 3, minor 2, major 1
    {0x03, 0x00},              // flags: password protected, inaccessible; 27 unused
    text("Line-3 switch", 30), // name
    Bytes(20, 0),              // 58-77 unused
    {255, 255, 255, 0},        // netmask, network order
    {192, 168, 1, 254},        // gateway, network order
});

// Copies n bytes starting at from. The caller must first make sure that from + n fits, which the
// size assertion in each test does.
Bytes part(const Bytes& b, size_t from, size_t n) {
    return Bytes(b.begin() + from, b.begin() + from + n);
}

TEST(SimInfo, AnswersOfEachLengthCarryTheirFields) {
    // With configured set to 0, the cases show the length the device picks itself: model 0x3508
    // answers 86 bytes on protocol 0 and 178 on protocol 1, and model 0x0726 answers 1186 on
    // protocol 1.
    struct Case {
        int configured;  // 0: chosen by model and protocol
        uint16_t modelId;
        int protocol;
        size_t length;
    };
    const std::vector<Case> cases = {
        {86, 0x3508, 1, 86},   {98, 0x3508, 1, 98},   {178, 0x3508, 1, 178},
        {1186, 0x0726, 0, 1186}, {0, 0x3508, 0, 86}, {0, 0x3508, 1, 178},
        {0, 0x0726, 1, 1186},
    };
    Simulator sim;
    std::string error;
    for (size_t i = 0; i < cases.size(); ++i) {
        SimDeviceConfig d = detailed(("127.77.20." + std::to_string(10 + i)).c_str());
        d.infoAnswer = cases[i].configured;
        d.modelId = cases[i].modelId;
        d.protocol = cases[i].protocol;
        ASSERT_TRUE(sim.addDevice(d, &error)) << error;
    }
    ASSERT_TRUE(sim.start());
    Client client("127.77.20.1");

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto answer = client.exchange(formatIp(sim.device(i).bind).c_str(), request(0x01, 0xA55A));
        ASSERT_TRUE(answer);
        const Bytes& a = answer->bytes;
        ASSERT_EQ(a.size(), cases[i].length);
        Bytes common = kCommon;
        // kCommon holds length 86 in bytes 2-3, big-endian. Here it gets the real size; for 178
        // that is 0x00, 0xB2.
        putBe16(common, 2, static_cast<uint16_t>(a.size()));
        EXPECT_EQ(part(a, 0, 86), common);
        // The 98- and 178-byte answers carry both name servers and the address mode at bytes
        // 86-97. The mode 0x00010002 written LSB first is 02 00 01 00.
        if (a.size() == 98 || a.size() == 178) {
            EXPECT_EQ(part(a, 86, 12), Bytes({8, 8, 4, 4,                // first name server
                                              9, 9, 9, 9,                // second name server
                                              0x02, 0x00, 0x01, 0x00})); // address mode, LSB first
        }
        // Only the 178-byte answer adds the location, in bytes 98-177 (98 + 80 = 178).
        if (a.size() == 178) {
            EXPECT_EQ(part(a, 98, 80), text("Hall B", 80));
        }
        // The 1186-byte layout has one flag byte per slot at 90-97, eight 16-byte names from 98 to
        // 225 (98 + 8 * 16 = 226), and eight 120-byte descriptions from 226 (226 + 8 * 120 =
        // 1186). modules[0] is slot 1 at byte 90 and modules[7] is slot 8 at byte 97.
        if (a.size() == 1186) {
            EXPECT_EQ(part(a, 86, 12), Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));  // slots 1, 8
            EXPECT_EQ(part(a, 98, 16), text("FX-2", 16));
            EXPECT_EQ(part(a, 98 + 7 * 16, 16), text("TX-4", 16));
            EXPECT_EQ(part(a, 226, 120), text("Two fibre ports", 120));
            EXPECT_EQ(part(a, 226 + 7 * 120, 120), text("Four copper ports", 120));
            // Slot 2 is not fitted, so its description field is all zeros.
            EXPECT_EQ(part(a, 226 + 120, 120), Bytes(120, 0));
        }
    }
}

TEST(SimInfo, FaultsSpoilTheAnswerAsNamed) {
    Simulator sim;
    std::string error;
    const InfoFault faults[] = {InfoFault::Silent, InfoFault::BadByte1, InfoFault::WrongLength,
                                InfoFault::StrayFirst};
    // Device i sits on 127.77.21.(10 + i) with faults[i], so the addresses below pick Silent,
    // BadByte1, WrongLength and StrayFirst in that order.
    for (size_t i = 0; i < 4; ++i) {
        SimDeviceConfig d = detailed(("127.77.21." + std::to_string(10 + i)).c_str());
        d.faults.info = faults[i];
        ASSERT_TRUE(sim.addDevice(d, &error)) << error;
    }
    ASSERT_TRUE(sim.start());
    Client client("127.77.21.1");
    const Bytes query = request(0x01, 0xA55A);

    expectNoAnswer(sim, 0, client, "127.77.21.10", query);
    // The silent device still counts the request, which is what lets expectNoAnswer tell "not
    // answered" from "not yet arrived".
    EXPECT_EQ(sim.counters(0).infoRequests, 1u);

    Bytes badByte1 = kCommon;
    // Only byte 1 changes, from 0 to 0x01. The rest of the answer is the normal one.
    badByte1[1] = 0x01;
    EXPECT_EQ(client.ask("127.77.21.11", query), badByte1);
    // The wrong length shows as an answer one byte short: the first 85 of the 86 bytes.
    EXPECT_EQ(client.ask("127.77.21.12", query), part(kCommon, 0, 85));

    // Stray first: each query's first answer has a wrong sequence number, its retries are fine.
    Bytes stray = kCommon;
    stray[4] = 0x5B;
    for (uint16_t sequence : {0xA55A, 0x1234}) {
        Bytes q = request(0x01, sequence);
        Bytes good = kCommon, bad = stray;
        putLe16(good, 4, sequence);
        // The bad answer carries sequence + 1, written LSB first. For 0x1234 that is 35 12. The
        // second sequence number shows the stray answer comes again for each new sequence number,
        // not just once per device.
        putLe16(bad, 4, static_cast<uint16_t>(sequence + 1));
        EXPECT_EQ(client.ask("127.77.21.13", q), bad);
        EXPECT_EQ(client.ask("127.77.21.13", q), good);
        EXPECT_EQ(client.ask("127.77.21.13", q), good);
    }
}

// The slow device holds its answers for 300 ms. The fast one must still answer within 200 ms while
// both slow answers are pending, so one device's delay does not stall the others.
TEST(SimInfo, DelayedDeviceDoesNotHoldUpOthers) {
    SimDeviceConfig slow = detailed("127.77.22.2");
    slow.faults.delayMs = 300;
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevices({slow, detailed("127.77.22.3")}, &error)) << error;
    ASSERT_TRUE(sim.start());
    Client client("127.77.22.1");

    int64_t start = steadyMs();
    // One information query and one discovery query, so both kinds of answer are held back by the
    // delay.
    client.send("127.77.22.2", request(0x01, 1));
    client.send("127.77.22.2", request('H', 2));
    auto fast = client.exchange("127.77.22.3", request(0x01, 3));
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->from, ip("127.77.22.3"));
    EXPECT_LT(steadyMs() - start, 200);
    auto first = client.receive(), second = client.receive();
    ASSERT_TRUE(first && second);
    // Both delayed answers are received only after the full 300 ms delay.
    EXPECT_GE(steadyMs() - start, 300);
    // The sizes are summed, an 86-byte information answer and a 24-byte discovery answer, because
    // the order of the two delayed answers is not checked.
    EXPECT_EQ(first->bytes.size() + second->bytes.size(), 86u + 24u);
    // The counters are polled because the slow device's counts may not be updated yet when its
    // answers have arrived.
    EXPECT_TRUE(waitUntil([&] {
        SimCounters c = sim.counters(0);
        return c.infoAnswers == 1 && c.discoveryAnswers == 1;
    }));
}

}  // namespace
}  // namespace ksw
