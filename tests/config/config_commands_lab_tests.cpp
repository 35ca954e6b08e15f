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
const char* const kKsw726 = "02:00:00:00:86:40";
const char* const kQlb = "02:00:00:00:86:50";

class ConfigCommandsLab : public ::testing::Test {
protected:
    void SetUp() override {
        KSW_REQUIRE_LAB();
        lab::Plan plan = lab::Plan::twoLans();
        plan.addDevice(0, lab::addr("192.0.2.20"), *parseMac(kLx));
        plan.addDevice(0, lab::addr("192.0.2.30"), *parseMac(kKsw));
        plan.addDevice(1, lab::addr("198.51.100.40"), *parseMac(kKsw726));
        plan.addDevice(0, lab::addr("192.0.2.50"), *parseMac(kQlb));
        // An LX6008, an extended KSW-508, a KSW-726 with modules 1, 3 and G-1 outside the first
        // LAN, and a short-answer QLB.
        plant_ = std::make_unique<lab::SimulatedPlant>(plan, [](size_t i, SimDeviceConfig& config) {
            static const uint16_t models[] = {0x6008, 0x3508, 0x0726, 0x2528};
            static const uint32_t firmware[] = {firmwareWord(1, 4, 1), firmwareWord(2, 1, 0), firmwareWord(1, 0, 0),
                                                firmwareWord(1, 2, 0)};
            config.modelId = models[i];
            config.firmwareVersion = firmware[i];
            config.protocol = i == 1 ? 1 : 0;
            config.serialNo = 77;
            config.gateway = *parseIp(i == 2 ? "198.51.100.254" : "192.0.2.254");
            config.name = "cabinet-" + std::to_string(i);
            config.adminPassword = "secret";
            config.flags = kFlagPasswordProtected;
            if (i == 2)
                for (size_t slot : {0, 2, 6}) config.modules[slot] = {true, "KSW-M4TX", "4 x 10/100BASE-TX"};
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
        auto options = parseCommandLine(words, error);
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

// A KSW-726 outside the first LAN exports the keys of its fitted modules only; a KSW-508/QLB
// file without VLAN keys imports with a warning that every VLAN goes.
TEST_F(ConfigCommandsLab, Ksw726ExportAndQlbVlanWarning) {
    const std::string file = (dir_ / "726.ini").string();
    ASSERT_EQ(run(runExportCommand, select("export", {file}, kKsw726)), 0) << err_;
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("\r\nModelName\tKSW-726\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nPort_3-4_EN\t\t1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nSTP_EN_G-1\t\t1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("_2-1"), std::string::npos);  // no module 2
    EXPECT_EQ(text.find("_G-2"), std::string::npos);  // no second gigabit port

    const std::string minimal = (dir_ / "name.ini").string();
    std::ofstream(minimal, std::ios::binary)
        << "[Kestrelwire Server Configuration File]\r\n# Model Name\r\nModelName\tQLB-6Tx-2SSC\r\nSwitchName\tspare\r\n";
    ASSERT_EQ(run(runImportCommand, select("import", {minimal}, kQlb)), 0) << err_;
    ASSERT_FALSE(messages_.messages().empty());
    EXPECT_EQ(messages_.messages().front().text,
              std::string("The configuration file holds no VLAN settings: importing it removes every VLAN of "
                          "QLB-6Tx-2SSC (") + kQlb + ").");
    EXPECT_EQ(plant_->simulator().device(3).name, "spare");
}

// A local file that cannot be written is said as such (not as the device's refusal), and the
// switch is not asked.
TEST_F(ConfigCommandsLab, ExportThatCannotWriteItsFileSaysSo) {
    fs::create_directory(dir_ / "folder.ini");
    const std::string file = (dir_ / "folder.ini").string();
    EXPECT_EQ(run(runExportCommand, select("export", {file}, kLx)), 1);
    EXPECT_EQ(err_, "Can not write the configuration file " + file + ": it is a folder\n");
    EXPECT_EQ(out_, "");
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(ConfigCommandsLab, UsageErrors) {
    std::string error;
    EXPECT_FALSE(parseCommandLine({"export", "--mac", kLx}, error));  // no FILE
    EXPECT_EQ(error, "kswcfg export: FILE is required");
    EXPECT_EQ(run(runExportCommand, select("export", {"a.ini"}, nullptr)), 1);  // four devices found
    EXPECT_NE(err_.find("4 devices selected"), std::string::npos) << err_;
    EXPECT_EQ(run(runImportCommand, select("import", {(dir_ / "missing.ini").string()}, kLx)), 2);
}

}  // namespace
}  // namespace ksw::cli
