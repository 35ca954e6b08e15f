// The simulated switches' command channel seen from the wire: raw frames over loopback, so
// that the device's side is checked apart from the program's operations.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/bytes.h"
#include "platform/clock.h"
#include "protocol/channel.h"
#include "sim/simulator.h"
#include "sim_test_support.h"

namespace ksw {
namespace {

using namespace simtest;

SimDeviceConfig sw(const char* bind, uint16_t modelId = 0x3508, uint32_t firmware = 0x01020000) {
    SimDeviceConfig d;
    d.modelId = modelId;
    d.serialNo = 77;
    d.mac = *parseMac("02:00:00:00:30:01");
    d.bind = ip(bind);
    d.ip = ip("10.20.30.40");
    d.netmask = ip("255.255.255.0");
    d.firmwareVersion = firmware;
    d.adminPassword = "pw";
    return d;
}

// A raw connection to a device's port 4000.
struct Wire {
    // Uses the default time-outs. A failed connect is only recorded, so the test goes on.
    explicit Wire(const char* to) : channel(ChannelTimeouts{}) { EXPECT_EQ(OpenConnection(channel, ip(to)), 0); }
    void send(const Bytes& frame) { ASSERT_EQ(sendFrame(channel, frame), 0); }
    Bytes read(size_t n) {
        Bytes b(n);
        // Returns an empty buffer unless exactly n bytes arrive within 2000 ms, so a dropped or
        // silent connection compares equal to empty.
        return readAnswer(channel, b, 2000) == ReadStatus::Complete ? b : Bytes();
    }
    // True only if the peer closes the connection within 2000 ms.
    bool closedByPeer() {
        Bytes b(1);
        return readAnswer(channel, b, 2000) == ReadStatus::Closed;
    }
    CommandChannel channel;
};

TEST(SimCommands, LongConfigurationTextGoesWithAWideLength) {
    SimDeviceConfig d = sw("127.78.1.2");
    d.protocol = 1;
    // A protocol-1 device with a 70000-byte text, a length that does not fit in 16 bits.
    d.configText = std::string(70000, 'c');
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevice(d, &error)) << error;
    ASSERT_TRUE(sim.start());
    Wire wire("127.78.1.2");
    ASSERT_EQ(Login(wire.channel, "admin", "pw"), 0);
    wire.send({CMD_EXPORT_FILE});
    Bytes head = wire.read(7);
    ASSERT_EQ(head.size(), 7u);
    // 70000 is 0x011170, which gives the last three bytes 0x01, 0x11, 0x70.
    EXPECT_EQ(head, (Bytes{0x20, 0x00, 0x00, 0x00, 0x01, 0x11, 0x70}));  // 0, then 70000 big-endian
    EXPECT_EQ(wire.read(70000), Bytes(70000, 'c'));
}

TEST(SimCommands, WithoutALoginTheSwitchHangsUp) {
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevice(sw("127.78.2.2"), &error)) << error;
    ASSERT_TRUE(sim.start());
    {
        Wire wire("127.78.2.2");
        // Any command before a login makes the switch close the connection.
        wire.send({CMD_SAVE});
        EXPECT_TRUE(wire.closedByPeer());
    }
    {
        Wire wire("127.78.2.2");
        EXPECT_EQ(Login(wire.channel, "admin", "nope"), -1);
        EXPECT_EQ(Login(wire.channel, "admin", "pw"), 0);  // a new challenge, a new try
        wire.send({0x7F});                                  // a code the switch does not know
        EXPECT_TRUE(wire.closedByPeer());
    }
    SimCounters c = sim.counters(0);
    // Two connections, one good login and one bad. The command list holds every code received,
    // including the never-executed SAVE and the unknown 0x7F.
    EXPECT_EQ(c.connections, 2u);
    EXPECT_EQ(c.logins, 1u);
    EXPECT_EQ(c.failedLogins, 1u);
    EXPECT_EQ(c.commands, (Bytes{CMD_SAVE, CMD_GET_CHALLENGE, CMD_LOGIN, CMD_GET_CHALLENGE, CMD_LOGIN, 0x7F}));
    EXPECT_EQ(sim.switchState(0).saves, 0u);
}

TEST(SimCommands, ForgedOrMisshapenFramesAreRefused) {
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevice(sw("127.78.3.2"), &error)) << error;
    ASSERT_TRUE(sim.start());
    Wire wire("127.78.3.2");
    ASSERT_EQ(Login(wire.channel, "admin", "pw"), 0);

    // A frame built from a wrong current password. The switch answers its code with status 0 and
    // keeps "pw".
    auto forged = buildSetPasswordFrame("not-the-password", "mine", 77, 1234);
    wire.send(Bytes(forged.begin(), forged.end()));
    EXPECT_EQ(wire.read(2), (Bytes{CMD_SET_PASSWORD, 0x00}));
    Bytes smtp = buildPutSmtpPasswordFrame("pw", "x", 77, 99);
    smtp.back() ^= 1;  // a check digest that does not hold
    wire.send(smtp);
    EXPECT_EQ(wire.read(2), (Bytes{CMD_PUT_SMTP_PASSWORD, 0x00}));
    // Length field 2 with two payload bytes, which is not this generation's block size.
    wire.send({CMD_PUT_BLOCK, 0x00, 0x02, 1, 2});  // not the generation's block size
    EXPECT_EQ(wire.read(2), (Bytes{CMD_PUT_BLOCK, 0x00}));
    wire.send({CMD_SET_FLAG, 0x0C, 0x00, 1, 0, 0, 0, 2, 0, 0, 0});  // frame length 12, not 11
    EXPECT_EQ(wire.read(2), (Bytes{CMD_SET_FLAG, 0x00}));

    // None of the refused frames changed the stored password or address.
    SimDeviceConfig now = sim.device(0);
    EXPECT_EQ(now.adminPassword, "pw");
    EXPECT_EQ(now.ip, ip("10.20.30.40"));
}

TEST(SimCommands, StopEndsEveryConnectionPromptly) {
    SimDeviceConfig endless = sw("127.78.4.2");
    // One switch streams its GET_BLOCK answer without end; the other delays its answers by 30 s.
    endless.faults.command = CommandFault::EndlessAnswer;
    endless.faults.commandCode = CMD_GET_BLOCK;
    SimDeviceConfig slow = sw("127.78.4.3");
    slow.faults.delayMs = 30000;
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevices({endless, slow}, &error)) << error;
    ASSERT_TRUE(sim.start());

    Wire streaming("127.78.4.2");
    ASSERT_EQ(Login(streaming.channel, "admin", "pw"), 0);
    streaming.send({CMD_GET_BLOCK});
    // The stream has begun before stop is called.
    EXPECT_EQ(streaming.read(3), (Bytes{CMD_GET_BLOCK, 0xFF, 0xFF}));
    Wire waiting("127.78.4.3");
    waiting.send({CMD_GET_CHALLENGE});  // answered in 30 s
    Wire idle("127.78.4.3");
    // Waits until both connections to the slow switch are accepted, so stop has three open
    // connections to end.
    ASSERT_TRUE(waitUntil([&] { return sim.counters(1).connections == 2; }));

    const int64_t start = steadyMs();
    sim.stop();
    // stop must return within 500 ms despite the endless stream and the 30 s delay.
    EXPECT_LT(steadyMs() - start, 500);
    EXPECT_TRUE(waiting.read(6).empty());  // dropped, not answered
}

}  // namespace
}  // namespace ksw
