#include <gtest/gtest.h>

#include <sstream>

#include "cli/entry_points.h"

namespace ksw::cli {
namespace {

TEST(CommandLine, GlobalOptionsAndSelection) {
    std::string error;
    auto options = parseCommandLine({"--json", "search", "--ip", "10.0.0.5", "--mac", "aa-bb-cc-dd-ee-0f",
                                     "--quiet-ms", "1200", "--password", "pw", "--all"},
                                    error, {});
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->command, "search");
    EXPECT_TRUE(options->json);
    EXPECT_TRUE(options->all);
    EXPECT_EQ(options->quietMs, 1200);
    EXPECT_EQ(options->password, "pw");
    ASSERT_EQ(options->ips.size(), 1u);
    EXPECT_EQ(formatIp(options->ips[0]), "10.0.0.5");
    ASSERT_EQ(options->macs.size(), 1u);
    EXPECT_EQ(formatMac(options->macs[0]), "AA:BB:CC:DD:EE:0F");
}

TEST(CommandLine, PassThroughCommandsKeepTheirWords) {
    std::string error;
    auto options = parseCommandLine({"--json", "convert", "--mode", "video", "a.pes"}, error, {"convert"});
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->rest, (std::vector<std::string>{"--mode", "video", "a.pes"}));
}

TEST(CommandLine, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"search", "--ip", "10.0.0.256"},
        {"search", "--mac", "00:11:22:33:44"},
        {"search", "--quiet-ms", "soon"},
        {"search", "--ip"},
        {"search", "--frobnicate"},
        {"frobnicate"},
        {"search", "extra"},
    };
    for (const auto& args : bad) {
        std::ostringstream out, err;
        EXPECT_EQ(runKswcfg(args, out, err), 2) << (args.empty() ? "(none)" : args.back());
        EXPECT_FALSE(err.str().empty());
        EXPECT_TRUE(out.str().empty());
    }
}

}  // namespace
}  // namespace ksw::cli
