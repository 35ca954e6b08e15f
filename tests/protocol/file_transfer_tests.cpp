// The configuration file over the channel: CMD_EXPORT_FILE into a file and CMD_IMPORT_FILE
// from one, against simulated switches on loopback.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/notifier.h"
#include "protocol/operations.h"
#include "protocol_test_support.h"

namespace ksw {
namespace {

using namespace prototest;
namespace fs = std::filesystem;

// Fixture that gives each test its own empty folder under the gtest temp directory, so a file
// listing sees only what that test wrote.
class FileTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id plus the test name keeps folders apart when several test processes share
        // one temp directory. create_directories also succeeds when the folder already exists.
        dir_ = fs::path(::testing::TempDir()) / ("kswcfg-transfer-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    // remove_all takes the folder and everything left in it, including files from failed exports.
    void TearDown() override { fs::remove_all(dir_); }

    // Opens and logs in on the simulated switch.
    void connect(CommandChannel& channel, const SimDeviceConfig& d) {
        // An ASSERT_ in a void helper returns only from the helper. The calling test carries on,
        // and its later expectations report the fallout.
        ASSERT_EQ(OpenConnection(channel, d.bind), 0);
        ASSERT_EQ(Login(channel, "admin", d.adminPassword), 0);
    }
    // Read in binary, so the \r\n pairs reach the comparison unchanged.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Bare file names rather than full paths, so the expectations can compare against names such
    // as "big.ini".
    std::vector<fs::path> files() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) found.push_back(entry.path().filename());
        return found;
    }

    fs::path dir_;
};

TEST_F(FileTransfer, ExportOfMoreThan65535BytesComesWithA32BitLength) {
    SimDeviceConfig d = simSwitch("127.79.30.2", 0x3508, 0x01020000, 1);
    std::string text;
    // Lines are appended until the text passes 70000 bytes. That is above 65535, the largest value
    // a 16-bit length can hold, so the export answer has to carry a wider length.
    for (int line = 0; text.size() <= 70000; ++line) text += "Key_" + std::to_string(line) + "\tvalue\n";
    d.configText = text;
    SimPlant plant({d});
    CommandChannel channel(quickTimeouts());
    connect(channel, d);
    ASSERT_EQ(exportFileTo(channel, dir_ / "big.ini"), 0);

    std::string expected;
    // In the expected file every \n becomes \r\n, so the file is one byte longer per line than the
    // switch text.
    for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(read(dir_ / "big.ini"), expected);
    // Exactly one file is left, with no temporary or partial sibling beside it.
    EXPECT_EQ(files(), std::vector<fs::path>{"big.ini"});
}

TEST_F(FileTransfer, FailedExportLeavesNoFileAndKeepsAnOldOne) {
    SimDeviceConfig good = simSwitch("127.79.31.2", 0x3508, 0x01020000, 1);
    SimDeviceConfig breaking = simSwitch("127.79.31.3", 0x3508, 0x01020000, 1);
    breaking.configText = std::string(5000, 'c');
    breaking.faults.command = CommandFault::CloseMidAnswer;
    breaking.faults.commandCode = CMD_EXPORT_FILE;
    SimPlant plant({good, breaking});

    CommandChannel channel(quickTimeouts());
    connect(channel, breaking);
    EXPECT_EQ(exportFileTo(channel, dir_ / "new.ini"), -1);
    // The fault closed the earlier connection, so the channel is opened and logged in again before
    // the second attempt.
    connect(channel, breaking);
    // A file with known content exists before the export, to show that a failed export leaves it
    // untouched.
    std::ofstream(dir_ / "old.ini") << "kept\n";
    EXPECT_EQ(exportFileTo(channel, dir_ / "old.ini"), -1);
    EXPECT_EQ(files(), std::vector<fs::path>{"old.ini"});
    EXPECT_EQ(read(dir_ / "old.ini"), "kept\n");

    // A file that cannot be created fails before anything is asked of the switch.
    connect(channel, good);
    // The commands device 0 has received so far. The count is compared again at the end to show
    // that neither failing call reached the switch.
    const size_t seen = plant.sim.counters(0).commands.size();
    int error = 0;
    EXPECT_EQ(exportFileTo(channel, dir_ / "no-such-folder" / "x.ini", &error), kFileError);
    EXPECT_EQ(error, ENOENT);
    // Passing the test folder itself as the target gives EISDIR.
    EXPECT_EQ(exportFileTo(channel, dir_, &error), kFileError);  // a folder
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(plant.sim.counters(0).commands.size(), seen);
}

TEST_F(FileTransfer, ImportSendsTheFileAndReadsTheFinalAnswer) {
    SimDeviceConfig accepting = simSwitch("127.79.32.2", 0x3508, 0x01020000, 1);
    SimDeviceConfig invalid = simSwitch("127.79.32.3", 0x3508, 0x01020000, 1);
    invalid.importAnswer = ImportAnswer::Invalid;
    // unterminated copies invalid, so it keeps the Invalid answer. It gets its own bind address
    // and a 30-character function name, which fills the whole name field without a terminator.
    SimDeviceConfig unterminated = invalid;
    unterminated.bind = ip("127.79.32.4");
    unterminated.importFunction = std::string(30, 'f');
    SimDeviceConfig silent = simSwitch("127.79.32.5", 0x3508, 0x01020000, 1);
    silent.importAnswer = ImportAnswer::Silent;
    SimDeviceConfig refusing = simSwitch("127.79.32.6", 0x3508, 0x01020000, 1);
    refusing.importAnswer = ImportAnswer::Refuse;
    SimPlant plant({accepting, invalid, unterminated, silent, refusing});

    std::string content = "[Kestrelwire Server Configuration File]\r\n";
    while (content.size() < 3000) content += "Line\twith some value\r\n";  // several upload pieces
    std::ofstream(dir_ / "in.ini", std::ios::binary) << content;
    // These settings travel with the import header. The accepting switch stores them, and the end
    // of the test checks them.
    NetworkSettings settings{ip("10.3.0.2"), ip("255.255.0.0"), ip("10.3.0.1"), ip("10.3.0.53"), 0, 1};

    struct Case {
        size_t device;
        int expected;
        std::string function;
    };
    // Each case is a device index, the expected return, and the function name expected when the
    // return is -2. Invalid gives -2, Silent gives -4 and Refuse gives -1.
    const std::vector<Case> cases = {
        {0, 0, ""}, {1, -2, "snmp"}, {2, -2, std::string(30, 'f')}, {3, -4, ""}, {4, -1, ""},
    };
    for (const Case& c : cases) {
        CommandChannel channel(quickTimeouts());
        connect(channel, plant.sim.device(c.device));
        // "unset" is the starting value, which shows that importFileFrom wrote the name in the -2
        // cases.
        std::string function = "unset";
        EXPECT_EQ(importFileFrom(channel, dir_ / "in.ini", settings, &function), c.expected) << c.device;
        if (c.expected == -2) {
            EXPECT_EQ(function, c.function);
        }
    }
    // Only device 0 accepted, so its state holds the uploaded file byte for byte together with the
    // settings from the header.
    SimSwitchState state = plant.sim.switchState(0);
    EXPECT_EQ(std::string(state.importedFile.begin(), state.importedFile.end()), content);
    EXPECT_EQ(state.importedSettings, settings);
    // The simulated switch took on the address from the imported settings.
    EXPECT_EQ(plant.sim.device(0).ip, ip("10.3.0.2"));
}

TEST_F(FileTransfer, ImportOfAFileThatCannotBeOpenedSaysSo) {
    SimDeviceConfig d = simSwitch("127.79.33.2", 0x3508, 0x01020000, 1);
    SimPlant plant({d});
    RecordingNotifier recorded;
    ScopedNotifier scope(recorded);
    CommandChannel channel(quickTimeouts());
    connect(channel, d);
    // The file does not exist, and the settings are left at their defaults.
    EXPECT_EQ(importFileFrom(channel, dir_ / "missing.ini", {}), -1);
    ASSERT_EQ(recorded.messages().size(), 1u);
    // The code 2 in the message matches ENOENT on Linux, the error for a missing file.
    EXPECT_EQ(recorded.messages()[0].text, "Can not open configuration file, error code: 2");
    EXPECT_EQ(recorded.messages()[0].icon, MessageIcon::Error);
}

}  // namespace
}  // namespace ksw
