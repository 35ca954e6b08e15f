// The simulated devices' answers to the broadcast search, byte for byte, over loopback.

#include <gtest/gtest.h>

#include "sim/simulator.h"
#include "sim_test_support.h"

namespace ksw {
namespace {

using namespace simtest;

// A KSW-508 on a loopback bind address with web port 8080 and serial 0x0102. All other fields keep
// their defaults.
SimDeviceConfig ksw508(const char* bind) {
    SimDeviceConfig d;
    d.modelId = 0x3508;
    d.serialNo = 0x0102;
    d.mac = *parseMac("00:11:22:33:44:55");
    d.webPort = 8080;
    d.bind = ip(bind);
    return d;
}

// What the KSW-508 above answers to sequence number 0xBEEF asked from 127.77.1.1.
const Bytes kShortAnswer = {
    0xC9, 0x00, 0x00, 0x18,              // type, 0, length 24 (not examined by searchers)
    0xEF, 0xBE,                          // the request's sequence number, LSB first
    0x00, 0x00, 0x1F, 0x90,              // web port 8080 as 32 bits, network order
    0x08, 0x35,                          // model 0x3508, LSB first
    0x02, 0x01,                          // serial 0x0102, LSB first
    0x7F, 0x4D, 0x01, 0x01,              // 127.77.1.1: where the request came from
    0x00, 0x11, 0x22, 0x33, 0x44, 0x55,  // MAC
};

// Joins the six bytes of each MAC, in the order given, into the list a request can carry.
Bytes macs(std::initializer_list<const char*> list) {
    Bytes out;
    for (const char* m : list) {
        auto mac = *parseMac(m);
        out.insert(out.end(), mac.begin(), mac.end());
    }
    return out;
}

TEST(SimDiscovery, SwitchAnswersHRequestExactlyUnlessItsMacIsListed) {
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevice(ksw508("127.77.1.2"), &error)) << error;
    ASSERT_TRUE(sim.start());
    Client client("127.77.1.1");

    auto answer = client.exchange("127.77.1.2", request('H', 0xBEEF));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->bytes, kShortAnswer);
    EXPECT_EQ(answer->from, ip("127.77.1.2"));

    // Other devices listed: still answers. Its own MAC among them: silent.
    auto others = macs({"00:11:22:33:44:56", "10:11:22:33:44:55"});
    // Neither listed MAC is the device's: one differs in the last byte and the other in the first.
    EXPECT_TRUE(client.exchange("127.77.1.2", request('H', 0xBEEF, others)));
    // With its own MAC in the list, the device stays silent.
    expectNoAnswer(sim, 0, client, "127.77.1.2",
                   request('H', 0xBEEF, macs({"00:11:22:33:44:56", "00:11:22:33:44:55"})));
    // The 'I' request is for the LX6008 family only.
    expectNoAnswer(sim, 0, client, "127.77.1.2", request('I', 0xBEEF));

    SimCounters c = sim.counters(0);
    // Four requests and two answers: the plain request and the one listing other MACs.
    EXPECT_EQ(c.discoveryRequests, 4u);
    EXPECT_EQ(c.discoveryAnswers, 2u);
    // lastRequest holds the most recent request even when that request went unanswered.
    EXPECT_EQ(c.lastRequest, request('I', 0xBEEF));
}

TEST(SimDiscovery, Lx6008AnswersIRequestUnlessItsModelAndSerialAreListed) {
    SimDeviceConfig lx = ksw508("127.77.2.2");
    lx.modelId = 0x6018;
    lx.serialNo = 5;
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevice(lx, &error)) << error;
    ASSERT_TRUE(sim.start());
    Client client("127.77.2.1");

    auto answer = client.exchange("127.77.2.2", request('I', 7));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->bytes.size(), 24u);
    // The model sits at offset 10, LSB first, as in the short answer.
    EXPECT_EQ(getLe16(answer->bytes, 10), 0x6018);
    // Same serial of another model, same model with another serial: not this device.
    Bytes near = {0x28, 0x60, 0x05, 0x00, 0x18, 0x60, 0x06, 0x00};
    EXPECT_TRUE(client.exchange("127.77.2.2", request('I', 7, near)));
    // The second pair is 0x6018 with serial 5, which is this device, so it stays silent.
    Bytes listed = {0x28, 0x60, 0x05, 0x00, 0x18, 0x60, 0x05, 0x00};
    expectNoAnswer(sim, 0, client, "127.77.2.2", request('I', 7, listed));
    expectNoAnswer(sim, 0, client, "127.77.2.2", request('H', 7));
}

TEST(SimDiscovery, LongAnswerCarriesTheModelName) {
    SimDeviceConfig video = ksw508("127.77.3.2");
    video.protocol = 1;
    video.modelId = 0x1280;  // not in the catalogue: the long answer names itself
    video.modelName = "Vexon VS-2";
    SimDeviceConfig modular = ksw508("127.77.3.3");
    modular.protocol = 1;
    modular.modelId = 0x0726;  // no name configured: the catalogue's
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevices({video, modular}, &error)) << error;
    ASSERT_TRUE(sim.start());
    Client client("127.77.3.1");

    auto answer = client.exchange("127.77.3.2", request('H', 0xBEEF));
    ASSERT_TRUE(answer);
    Bytes expected = kShortAnswer;
    // The long answer is 64 bytes: the 24 of the short answer followed by a 40-byte name field.
    expected[3] = 64;                                   // length
    expected[10] = 0x80, expected[11] = 0x12;           // model 0x1280
    expected[14] = 0x7F, expected[15] = 0x4D, expected[16] = 3;  // asked from 127.77.3.1
    std::string name = "Vexon VS-2";
    expected.insert(expected.end(), name.begin(), name.end());
    expected.resize(64, 0);                             // name field: 40 bytes, zero-padded
    EXPECT_EQ(answer->bytes, expected);

    answer = client.exchange("127.77.3.3", request('H', 1));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->bytes.size(), 64u);
    // The name field starts at offset 24 and is padded with zeros, so it reads as a C string.
    EXPECT_STREQ(reinterpret_cast<const char*>(answer->bytes.data() + 24), "KSW-726");
}

// One row: the fault, the protocol of the device that carries it, and how the sound answer is
// changed into the expected one.
struct DiscoveryFaultCase {
    DiscoveryFault fault;
    int protocol;
    void (*edit)(Bytes&);  // turns the sound answer into the faulty one; null: no answer
};

TEST(SimDiscovery, FaultsSpoilExactlyWhatTheyName) {
    // WrongLength adds a byte to a short answer and removes one from a long answer. Each other
    // fault changes one field at the offsets of kShortAnswer's layout: type at 0, sequence at 4,
    // model at 10, and the asking address's last byte at 17.
    const std::vector<DiscoveryFaultCase> cases = {
        {DiscoveryFault::Silent, 0, nullptr},
        {DiscoveryFault::WrongLength, 0, [](Bytes& a) { a.push_back(0); }},
        {DiscoveryFault::WrongLength, 1, [](Bytes& a) { a.pop_back(); }},
        {DiscoveryFault::WrongType, 0, [](Bytes& a) { a[0] = 0xC8; }},
        {DiscoveryFault::WrongSequence, 0, [](Bytes& a) { a[4] = 0xF0; }},
        {DiscoveryFault::WrongInterface, 0, [](Bytes& a) { a[17] = 0x00; }},
        {DiscoveryFault::UnknownModel, 0, [](Bytes& a) { a[10] = 0x34, a[11] = 0x12; }},
    };
    Simulator sim;
    std::string error;
    // All devices go into one simulator, each on 127.77.4.(10 + i), so case i is device i.
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string bind = "127.77.4." + std::to_string(10 + i);
        SimDeviceConfig d = ksw508(bind.c_str());
        d.protocol = cases[i].protocol;
        d.modelName = "KSW-508";
        d.faults.discovery = cases[i].fault;
        ASSERT_TRUE(sim.addDevice(d, &error)) << error;
    }
    ASSERT_TRUE(sim.start());
    Client client("127.77.4.1");

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        std::string to = "127.77.4." + std::to_string(10 + i);
        Bytes expected = kShortAnswer;
        expected[16] = 4;  // asked from 127.77.4.1
        // Protocol-1 devices answer in the long form, carrying the name "KSW-508" set above.
        if (cases[i].protocol == 1) {
            expected[3] = 64;
            expected.insert(expected.end(), {'K', 'S', 'W', '-', '5', '0', '8'});
            expected.resize(64, 0);
        }
        // A null edit means the device must not answer at all.
        if (!cases[i].edit) {
            expectNoAnswer(sim, i, client, to.c_str(), request('H', 0xBEEF));
            continue;
        }
        cases[i].edit(expected);
        auto answer = client.exchange(to.c_str(), request('H', 0xBEEF));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->bytes, expected);
    }
}

TEST(SimDiscovery, ServesHundredsOfDevicesFromOneThread) {
    // 260 devices spread over two third octets: i / 200 picks the third octet and i % 200 + 2 the
    // fourth. For example, device 259 binds to 127.78.1.61.
    constexpr int kDevices = 260;
    Simulator sim;
    std::string error;
    for (int i = 0; i < kDevices; ++i) {
        SimDeviceConfig d = ksw508("0.0.0.0");
        std::string bind = "127.78." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 2);
        d.bind = ip(bind.c_str());
        // The device index goes into the last two MAC bytes, so each answer says which device sent
        // it.
        d.mac[4] = static_cast<uint8_t>(i >> 8);
        d.mac[5] = static_cast<uint8_t>(i);
        ASSERT_TRUE(sim.addDevice(d, &error)) << error;
    }
    ASSERT_TRUE(sim.start());
    Client client("127.78.9.1");
    // The whole burst first, then the answers: none may be lost.
    for (int i = 0; i < kDevices; ++i)
        client.send(formatIp(sim.device(static_cast<size_t>(i)).bind).c_str(), request('H', 9));
    std::vector<bool> answered(kDevices, false);
    for (int n = 0; n < kDevices; ++n) {
        auto answer = client.receive();
        ASSERT_TRUE(answer) << "only " << n << " answers";
        // Answer bytes 22 and 23 are the last two MAC bytes, read big-endian to recover the index.
        // at() throws on an index outside the range.
        answered.at(getBe16(answer->bytes, 22)) = true;
    }
    EXPECT_EQ(std::count(answered.begin(), answered.end(), true), kDevices);
}

TEST(SimDiscovery, AddDeviceSaysWhyItFailed) {
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevice(ksw508("127.77.5.2"), &error)) << error;
    // A second device on the same address fails because its UDP port 4000 is taken, and the error
    // names that address and port.
    EXPECT_FALSE(sim.addDevice(ksw508("127.77.5.2"), &error));
    EXPECT_NE(error.find("cannot bind UDP 127.77.5.2:4000"), std::string::npos) << error;

    SimDeviceConfig elsewhere = ksw508("127.77.5.3");
    // A namespace that does not exist fails too. Neither failure adds a device, so the count stays
    // at one.
    elsewhere.netns = "kswsim-no-such-namespace";
    EXPECT_FALSE(sim.addDevice(elsewhere, &error));
    EXPECT_NE(error.find("network namespace \"kswsim-no-such-namespace\""), std::string::npos)
        << error;
    EXPECT_EQ(sim.deviceCount(), 1u);
}

}  // namespace
}  // namespace ksw
