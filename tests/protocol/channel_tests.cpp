// The command channel over loopback: connecting, the login, answers split over TCP segments,
// and cancellation from another thread.

#include <gtest/gtest.h>

#include <thread>

#include "protocol/operations.h"
#include "protocol_test_support.h"

namespace ksw {
namespace {

using namespace prototest;

// The challenge answer the scripted peers send: code 0x14, then 0x04, then four bytes. kNonce
// repeats those four bytes, and the expected login frame's digest is built from kNonce.
const B kChallenge{0x14, 0x04, 0x9A, 0x0B, 0x7C, 0x11};
const Nonce kNonce{0x9A, 0x0B, 0x7C, 0x11};

// A refusing simulated switch with the default channel time-outs must fail after about two seconds
// (1950 to 2600 ms) and leave no socket behind. The simulator must also count no accepted
// connection.
TEST(Channel, RefusedDeviceFailsAfterTwoSecondsLeavingNothingOpen) {
    SimDeviceConfig refusing = simSwitch("127.79.1.2");
    refusing.faults.command = CommandFault::Refuse;
    SimPlant plant({refusing});
    // Taken before the attempt, so a descriptor that the failed connect leaves open shows up as a
    // difference at the end.
    const size_t before = openDescriptors();
    CommandChannel channel;  // the real connect time-out
    const int64_t start = steadyMs();
    EXPECT_EQ(OpenConnection(channel, ip("127.79.1.2")), -1);
    EXPECT_GE(elapsedMs(start), 1950);
    EXPECT_LT(elapsedMs(start), 2600);
    EXPECT_FALSE(channel.isOpen());
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(plant.sim.counters(0).connections, 0u);
}

// Only the two-byte answer 0x00 0x01 logs in. A challenge with the wrong code byte, or with a
// second byte other than 0x04, must fail before any login frame is sent.
TEST(Channel, LoginSucceedsOnlyOnZeroOne) {
    struct Case {
        const char* why;
        B challenge;
        B loginAnswer;  // empty: the client must not send a login frame at all
        int expected;
    };
    const std::vector<Case> cases = {
        {"0x00 0x01", kChallenge, {0x00, 0x01}, 0},
        {"0x14 0x01", kChallenge, {0x14, 0x01}, -1},
        {"0x00 0x00", kChallenge, {0x00, 0x00}, -1},
        {"challenge whose second byte is 5", {0x14, 0x05, 0x9A, 0x0B, 0x7C, 0x11}, {}, -1},
        {"challenge with the wrong code", {0x15, 0x04, 0x9A, 0x0B, 0x7C, 0x11}, {}, -1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string addr = "127.79.2." + std::to_string(10 + i);
        std::vector<Step> script{{1, {c.challenge}}};
        // A bad challenge leaves the script with one step. The check that received() has exactly
        // script.size() entries then proves the client sent nothing after the challenge request.
        if (!c.loginAnswer.empty()) script.push_back({kLoginFrameSize, {c.loginAnswer}});
        ScriptedPeer peer(addr.c_str(), script);
        CommandChannel channel(quickTimeouts());
        ASSERT_EQ(OpenConnection(channel, ip(addr.c_str())), 0) << c.why;
        EXPECT_EQ(Login(channel, "admin", "secret"), c.expected) << c.why;
        channel.close();
        peer.join();
        ASSERT_EQ(peer.received().size(), script.size()) << c.why;
        EXPECT_EQ(peer.received()[0], B{CMD_GET_CHALLENGE}) << c.why;
        if (script.size() > 1) {
            auto frame = buildLoginFrame("admin", loginDigest("secret", kNonce));
            EXPECT_EQ(peer.received()[1], B(frame.begin(), frame.end())) << c.why;
        }
    }
}

// Each step lists the answer in separate segments, so the channel must keep reading until the
// fixed answer size is reached, for the challenge, the login and the set-flag acknowledgement
// alike.
TEST(Channel, FixedAnswersArrivingInSeveralSegmentsAreAssembled) {
    // TCP keeps no message borders: a split acknowledgement is still the acknowledgement.
    ScriptedPeer peer("127.79.3.2", {
                                        {1, {{0x14}, {0x04, 0x9A, 0x0B}, {0x7C, 0x11}}},
                                        {kLoginFrameSize, {{0x00}, {0x01}}},
                                        {kShortFrameSize, {{0x23}, {0x01}}},
                                    });
    CommandChannel channel(quickTimeouts());
    ASSERT_EQ(OpenConnection(channel, ip("127.79.3.2")), 0);
    EXPECT_EQ(Login(channel, "admin", "secret"), 0);
    EXPECT_EQ(exchangeAck(channel, buildSetFlagFrame(7, 40)), 0);
}

// Under quickTimeouts() a 100 ms delay still falls within the time-out and a 400 ms delay does
// not. That is why expected is 0 for devices 0 and 1 and -1 for device 2. The one-byte-segment
// switch must also deliver its SMTP password intact.
TEST(Channel, SwitchAnsweringByteByByteOrLateWithinTheTimeOutIsUnderstood) {
    SimDeviceConfig trickling = simSwitch("127.79.3.5", 0x3508, 0x01020000, 1);
    trickling.faults.command = CommandFault::OneByteSegments;
    trickling.smtpPassword = "mail#Pass";
    trickling.infoText = "up 12 days";
    SimDeviceConfig late = simSwitch("127.79.3.6", 0x3508, 0x01020000, 1);
    late.faults.delayMs = 100;
    SimDeviceConfig tooLate = simSwitch("127.79.3.7", 0x3508, 0x01020000, 1);
    tooLate.faults.delayMs = 400;
    SimPlant plant({trickling, late, tooLate});
    for (size_t i = 0; i < 3; ++i) {
        DeviceRecord record = recordOf(plant.sim.device(i));
        const int expected = i < 2 ? 0 : -1;
        EXPECT_EQ(SetDeviceFlag(record, 7, 24, quickTimeouts()), expected) << i;
        EXPECT_EQ(GetInfoText(record, quickTimeouts()), expected) << i;
    }
    CommandChannel channel(quickTimeouts());
    ASSERT_EQ(OpenConnection(channel, trickling.bind), 0);
    ASSERT_EQ(Login(channel, "admin", "secret"), 0);
    std::string smtp;
    EXPECT_EQ(getSmtpPassword(channel, trickling.serialNo, "secret", smtp), 0);
    EXPECT_EQ(smtp, "mail#Pass");
}

// The rest of the challenge arrives 500 ms after its first two bytes, but the channel's time-out
// is 200 ms. Login must fail without waiting for the late bytes, well under 450 ms.
TEST(Channel, AnswerWhoseRestComesAfterItsTimeOutFails) {
    ScriptedPeer peer("127.79.3.3", {{1, {{0x14, 0x04}, {0x9A, 0x0B, 0x7C, 0x11}}, 500}});
    CommandChannel channel(quickTimeouts(200));
    ASSERT_EQ(OpenConnection(channel, ip("127.79.3.3")), 0);
    const int64_t start = steadyMs();
    EXPECT_EQ(Login(channel, "admin", "secret"), -1);
    EXPECT_LT(elapsedMs(start), 450);
}

// The answer is 0x21, a two-byte length 0x00 0x0B (11), and then 11 text bytes in three segments.
// The reader must gather all 11 bytes into infoText.
TEST(Channel, LengthPrefixedDataInSeveralSegmentsIsAssembled) {
    ScriptedPeer peer("127.79.3.4",
                      {{1, {{0x21}, {0x00, 0x0B}, {'h', 'e', 'l'}, {'l', 'o', ' '}, {'w', 'o', 'r', 'l', 'd'}}}});
    DeviceRecord record;
    record.ipAddr = ip("127.79.3.4");
    EXPECT_EQ(GetInfoText(record, quickTimeouts()), 0);
    EXPECT_STREQ(record.infoText, "hello world");
}

// Both devices would keep an operation waiting longer than the real time-outs allow for here. A
// cancel after 150 ms must end each one within 600 ms and leave the descriptor count as it was.
TEST(Channel, CancelEndsABlockedOperationPromptly) {
    SimDeviceConfig silent = simSwitch("127.79.4.2");
    silent.faults.command = CommandFault::StopAnswering;  // not even the challenge is answered
    SimDeviceConfig refusing = simSwitch("127.79.4.3");
    refusing.faults.command = CommandFault::Refuse;  // the connect waits out its time-out
    SimPlant plant({silent, refusing});
    const size_t before = openDescriptors();
    for (const SimDeviceConfig* d : {&silent, &refusing}) {
        CancelToken token;
        std::thread canceller([&] {
            sleepMs(150);
            token.cancel();
        });
        const int64_t start = steadyMs();
        EXPECT_EQ(SetDeviceFlag(recordOf(*d), 256, 40, ChannelTimeouts{}, &token), -1);  // real time-outs
        EXPECT_LT(elapsedMs(start), 600) << formatIp(d->bind);
        canceller.join();
    }
    EXPECT_EQ(openDescriptors(), before);

    // A token cancelled before the operation stops it before it connects.
    CancelToken early;
    // The pre-cancelled token must stop the command before connecting, so the silent device's
    // connection count stays at the single connection from the loop above.
    early.cancel();
    EXPECT_EQ(SendPlainCommand(recordOf(silent), CMD_SET_DEFAULT, ChannelTimeouts{}, &early), -1);
    EXPECT_EQ(plant.sim.counters(0).connections, 1u);
}

}  // namespace
}  // namespace ksw
