// A device whose socket is made inside a network namespace is served from a thread that stays
// outside it. Needs root; makes and removes its own namespace.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/netns.h"
#include "sim_test_support.h"

namespace ksw {
namespace {

using namespace simtest;

class SimNetns : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            if (std::getenv("CI")) FAIL() << "needs root";
            GTEST_SKIP() << "needs root to make a network namespace";
        }
        name_ = "kswsim-t" + std::to_string(::getpid());
        made_ = std::system(("ip netns add " + name_).c_str()) == 0;
        ASSERT_TRUE(made_);
        ASSERT_EQ(std::system(("ip -n " + name_ + " link set lo up").c_str()), 0);
    }
    void TearDown() override {
        if (made_) std::system(("ip netns del " + name_).c_str());
    }
    std::string name_;
    bool made_ = false;
};

TEST_F(SimNetns, DeviceSocketLivesInItsNamespace) {
    SimDeviceConfig d;
    d.modelId = 0x3508;
    d.mac = *parseMac("02:00:00:00:00:07");
    d.netns = name_;  // bound to 0.0.0.0:4000 there, which this namespace never sees
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevice(d, &error)) << error;
    ASSERT_TRUE(sim.start());

    std::optional<Client> inside;
    {
        ScopedNetns enter(name_);
        ASSERT_TRUE(enter.ok());
        inside.emplace("127.0.0.1");
    }
    auto answer = inside->exchange("127.0.0.1", request('H', 5));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->bytes.size(), 24u);
    EXPECT_TRUE(waitUntil([&] { return sim.counters(0).discoveryRequests == 1; }));
}

}  // namespace
}  // namespace ksw
