// kswcfg export and import end to end in the test network: search, pinning, the command
// channel to simulated switches in their own namespaces.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "cli/config_commands.h"
#include "common/net_text.h"
#include "config/generations.h"
#include "lab/require.h"
#include "lab/simulated_plant.h"
#include "platform/netns.h"
#include "platform/notifier.h"
#include "support/scratch_dir.h"

namespace ksw::cli {
namespace {

namespace fs = std::filesystem;

const char* const kLx = "02:00:00:00:86:20";
const char* const kKsw = "02:00:00:00:86:30";

class ConfigCommandsLab : public ::testing::Test {
protected:
    void SetUp() override {
        KSW_REQUIRE_LAB();
        lab::Plan plan = lab::Plan::twoLans();
        plan.addDevice(0, lab::addr("192.0.2.20"), *parseMac(kLx));
        plan.addDevice(0, lab::addr("192.0.2.30"), *parseMac(kKsw));
        plant_ = std::make_unique<lab::SimulatedPlant>(plan, [](size_t i, SimDeviceConfig& config) {
            config.modelId = i == 0 ? 0x6008 : 0x3508;
            config.firmwareVersion = i == 0 ? firmwareWord(1, 4, 1) : firmwareWord(2, 1, 0);
            config.protocol = static_cast<int>(i);
            config.serialNo = 77;
            config.gateway = *parseIp("192.0.2.254");
            config.name = "cabinet-" + std::to_string(i);
            config.adminPassword = "secret";
            config.flags = kFlagPasswordProtected;
        });
        KSW_ASSERT_LAB_OK(*plant_);
    }

    int run(int (*command)(const CliOptions&, std::ostream&, std::ostream&), CliOptions options) {
        options.password = "secret";
        options.quietMs = 1200;
        std::ostringstream o, e;
        ScopedNetns inside(plant_->workstation());
        const int status = command(options, o, e);
        out_ = o.str();
        err_ = e.str();
        return status;
    }
    // The options of "kswcfg COMMAND WORDS... (--mac MAC | --all)" as the command line parses them.
    static CliOptions select(const char* command, std::vector<std::string> words, const char* mac) {
        words.insert(words.begin(), command);
        words.push_back(mac ? "--mac" : "--all");
        if (mac) words.push_back(mac);
        std::string error;
        auto options = parseCommandLine(words, error, {});
        EXPECT_TRUE(options) << error;
        return options.value_or(CliOptions{});
    }

    RecordingNotifier messages_;
    ScopedNotifier scope_{messages_};
    std::unique_ptr<lab::SimulatedPlant> plant_;
    test::ScratchDir dir_;
    std::string out_, err_;
};

TEST_F(ConfigCommandsLab, ExportThenImportWithAndWithoutYes) {
    const std::string file = (dir_ / "lx.ini").string();
    ASSERT_EQ(run(runExportCommand, select("export", {file}, kLx)), 0) << err_;
    EXPECT_EQ(out_, "Export configuration to file OK.\n");
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(text.starts_with("[Kestrelwire Server Configuration File]\r\n")) << text.substr(0, 80);

    // The same file with another gateway and name: refused without --yes, listing the change.
    auto replace = [&](const std::string& from, const std::string& to) {
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("Gateway\t\t192.0.2.254", "Gateway\t\t192.0.2.253");
    replace("ServerName\tcabinet-0", "ServerName\tcabinet-renamed");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    EXPECT_EQ(run(runImportCommand, select("import", {file}, kLx)), 1);
    EXPECT_NE(out_.find(std::string(kLx) + "  192.0.2.20  Import Canceled"), std::string::npos) << out_;
    EXPECT_NE(err_.find("Gateway: 192.0.2.254 -> 192.0.2.253"), std::string::npos) << err_;
    EXPECT_EQ(plant_->simulator().device(0).name, "cabinet-0");

    ASSERT_EQ(run(runImportCommand, select("import", {file, "--yes"}, kLx)), 0) << err_;
    EXPECT_NE(out_.find("Import Success"), std::string::npos) << out_;
    EXPECT_EQ(plant_->simulator().device(0).name, "cabinet-renamed");
    EXPECT_EQ(formatIp(plant_->simulator().device(0).gateway), "192.0.2.253");

    // Every device: the LX6008 file does not fit the KSW-508.
    EXPECT_EQ(run(runImportCommand, select("import", {file, "--yes"}, nullptr)), 1);
    EXPECT_NE(out_.find(std::string(kKsw) + "  192.0.2.30  Model type mismatch"), std::string::npos) << out_;
    ASSERT_FALSE(messages_.messages().empty());
    EXPECT_EQ(messages_.messages().back().text, "Model type mismatch !");
}

TEST_F(ConfigCommandsLab, UsageErrors) {
    EXPECT_EQ(run(runExportCommand, select("export", {}, kLx)), 2);
    EXPECT_EQ(run(runExportCommand, select("export", {"a.ini"}, nullptr)), 1);  // two devices found
    EXPECT_NE(err_.find("2 devices selected"), std::string::npos) << err_;
    EXPECT_EQ(run(runImportCommand, select("import", {(dir_ / "missing.ini").string()}, kLx)), 2);
}

}  // namespace
}  // namespace ksw::cli
