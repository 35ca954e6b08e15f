// The import driver: entry states and texts, the header and model checks, the Modify IP
// confirmation. Most cases record what the driver asks of the device; the last ones import
// into simulated switches over the real channel.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "cfgfile_test_support.h"
#include "config/transfer/config_transfer.h"
#include "config/transfer/import_driver.h"
#include "platform/notifier.h"
#include "protocol/operations.h"

namespace ksw {
namespace {

using namespace cfgtest;

const std::string kHeader = "[Kestrelwire Server Configuration File]\r\n";

DeviceRecord device(uint16_t modelId, const char* ip) {
    DeviceRecord d;
    d.modelId = modelId;
    setFieldText(d.modelName, std::string(modelNameOf(modelId).value_or("Vexon video server")));
    d.ipAddr = addr(ip);
    d.netmask = addr("255.255.255.0");
    d.gateway = addr("192.0.2.1");
    d.mac[5] = static_cast<uint8_t>(d.ipAddr >> 24);
    return d;
}

// The operator's answers, and what the driver asked.
struct ScriptedPrompts : ImportPrompts {
    bool acceptNetwork = true;
    std::optional<VideoLogin> login;
    std::vector<uint64_t> networkQuestions;

    bool confirmNetworkChanges(const DeviceRecord&, DeviceRecord& copy, uint64_t mask) override {
        networkQuestions.push_back(mask);
        copy.gateway = addr("192.0.2.254");  // the operator edits a field before OK
        return acceptNetwork;
    }
    std::optional<VideoLogin> askVideoLogin(const DeviceRecord&) override { return login; }
};

// Records the device operations; imports answer with `result`.
struct RecordingOperations : ImportOperations {
    static constexpr int kThrow = 99;  // importSwitch throws, as when memory runs out
    int result = 0;
    std::vector<std::string> calls;
    std::vector<DeviceRecord> copies;

    void pinPath(const DeviceRecord& d) override { calls.push_back("pin " + formatIp(d.ipAddr)); }
    void unpinPath(const DeviceRecord& d) override { calls.push_back("unpin " + formatIp(d.ipAddr)); }
    int importSwitch(const DeviceRecord& entry, DeviceRecord& copy, const fs::path&) override {
        calls.push_back("import " + formatIp(entry.ipAddr));
        if (result == kThrow) throw std::bad_alloc();
        copies.push_back(copy);
        return result;
    }
    int importVideoServer(const DeviceRecord& d, const fs::path&) override {
        calls.push_back("video " + formatIp(d.ipAddr) + " " + fieldText(d.videoUser));
        return result;
    }
};

class Driver : public ::testing::Test {
protected:
    fs::path file(const std::string& text) {
        const fs::path p = dir_ / "import.ini";
        writeFile(p, text);
        return p;
    }
    std::vector<std::string> texts(const ImportDriver& driver) const {
        std::vector<std::string> out;
        for (const ImportEntry& e : driver.entries()) out.push_back(e.progressText());
        return out;
    }
    std::vector<std::string> said() const {
        std::vector<std::string> out;
        for (const Message& m : messages_.messages()) out.push_back(m.text);
        return out;
    }

    ScratchDir dir_;
    RecordingNotifier messages_;
    ScopedNotifier scope_{messages_};
    ScriptedPrompts prompts_;
    RecordingOperations ops_;
};

TEST_F(Driver, FileForOneModelSkipsTheOther) {
    const auto path = file(kHeader + "# Model Name\r\nModelName\tKSW-508\r\nServerName\tx\r\n");
    ImportDriver driver(path, {device(0x0508, "192.0.2.10"), device(0x2508, "192.0.2.11")}, prompts_, ops_);
    ASSERT_EQ(fieldText(driver.entries()[1].device.modelName).substr(0, 3), "QLB");
    EXPECT_EQ(texts(driver), (std::vector<std::string>{"Wait..", "Wait.."}));
    EXPECT_TRUE(driver.tick());
    EXPECT_EQ(texts(driver), (std::vector<std::string>{"Importing...", "Wait.."}));
    driver.runToEnd();
    EXPECT_EQ(texts(driver), (std::vector<std::string>{"Import Success", "Model type mismatch"}));
    EXPECT_EQ(ops_.calls, (std::vector<std::string>{"pin 192.0.2.10", "import 192.0.2.10", "unpin 192.0.2.10"}));
    EXPECT_EQ(said(), (std::vector<std::string>{"Model type mismatch !"}));
    EXPECT_EQ(messages_.messages()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(driver.okEnabled());
    EXPECT_TRUE(prompts_.networkQuestions.empty());
}

// A KSW-508 from firmware 1.1.1 on rebuilds its VLAN table from the file: a file without any
// VLAN key would remove every VLAN, and the operator is told so before the import.
TEST_F(Driver, FileWithoutVlanKeysIsReportedForSwitchesThatRebuildTheirVlans) {
    DeviceRecord rebuilds = device(0x0508, "192.0.2.10");
    rebuilds.firmwareVersion = firmwareWord(1, 2, 0);
    DeviceRecord keeps = device(0x0508, "192.0.2.11");
    keeps.firmwareVersion = firmwareWord(1, 1, 0);
    const std::string minimal = kHeader + "# Model Name\r\nModelName\tKSW-508\r\nSwitchName\tx\r\n";
    for (const std::string& vlanKey : {std::string(), std::string("FixVid3\t1,10\r\n")}) {
        messages_.clear();
        ImportDriver driver(file(minimal + vlanKey), {rebuilds, keeps}, prompts_, ops_);
        driver.runToEnd();
        EXPECT_EQ(texts(driver), (std::vector<std::string>{"Import Success", "Import Success"}));
        if (vlanKey.empty()) {
            ASSERT_EQ(messages_.messages().size(), 1u);
            EXPECT_EQ(messages_.messages()[0].icon, MessageIcon::Warning);
            EXPECT_EQ(said()[0], "The configuration file holds no VLAN settings: importing it removes every VLAN of "
                                 "KSW-508 (00:00:00:00:00:0A).");
        } else {
            EXPECT_TRUE(messages_.messages().empty());
        }
    }
}

TEST_F(Driver, NetworkChangesAreConfirmedAndTheEditedCopyImported) {
    const auto path = file(kHeader + "ModelName\tLX6008\r\nDHCP\t1\r\nIPAddress\t192.0.2.10\r\n"
                                     "Netmask\t\t255.255.0.0\r\nGateway\t\t192.0.2.1\r\n");
    ImportDriver driver(path, {device(0x6018, "192.0.2.10")}, prompts_, ops_);
    driver.runToEnd();
    EXPECT_EQ(prompts_.networkQuestions, (std::vector<uint64_t>{0x4}));
    ASSERT_EQ(ops_.copies.size(), 1u);
    EXPECT_EQ(ops_.copies[0].netmask, addr("255.255.0.0"));
    EXPECT_EQ(ops_.copies[0].gateway, addr("192.0.2.254"));
    EXPECT_EQ(ops_.copies[0].ipConfigMode, 0u);  // DHCP of an LX6008 file is no AUTOIP
    EXPECT_EQ(texts(driver), (std::vector<std::string>{"Import Success"}));
}

TEST_F(Driver, CancelOfTheNetworkDialogCancelsThatDeviceOnly) {
    prompts_.acceptNetwork = false;
    const auto path = file(kHeader + "ModelName\tKSW-508\r\nIPAddress\t192.0.2.10\r\n");
    ImportDriver driver(path, {device(0x0508, "192.0.2.10"), device(0x0518, "192.0.2.11")}, prompts_, ops_);
    driver.runToEnd();
    EXPECT_EQ(texts(driver), (std::vector<std::string>{"Import Success", "Import Canceled"}));
    EXPECT_EQ(prompts_.networkQuestions, (std::vector<uint64_t>{0x2}));
    EXPECT_EQ(ops_.calls, (std::vector<std::string>{"pin 192.0.2.10", "import 192.0.2.10", "unpin 192.0.2.10",
                                                    "pin 192.0.2.11", "unpin 192.0.2.11"}));
}

TEST_F(Driver, FileWithoutTheHeaderStopsTheRunAtTheFirstSwitch) {
    prompts_.login = VideoLogin{"viewer", "pw"};
    const auto path = file("ModelName\tKSW-508\r\n");
    ImportDriver driver(path, {device(0x1280, "192.0.2.30"), device(0x0508, "192.0.2.10"), device(0x0508, "192.0.2.11")},
                        prompts_, ops_);
    driver.runToEnd();
    EXPECT_EQ(texts(driver), (std::vector<std::string>{"Import Success", "Wait..", "Wait.."}));
    EXPECT_EQ(ops_.calls, (std::vector<std::string>{"video 192.0.2.30 viewer"}));
    EXPECT_EQ(said(), (std::vector<std::string>{"File format error."}));
    EXPECT_TRUE(driver.stoppedByFormatError());
    EXPECT_FALSE(driver.okEnabled());
    EXPECT_FALSE(driver.tick());
}

TEST_F(Driver, ResultsBecomeTheProgressTexts) {
    const auto path = file(kHeader + "ModelName\tKSW-508\r\n");
    const std::pair<int, const char*> cases[] = {{0, "Import Success"}, {-4, "Import Timeout"},
                                                 {-1, "Import Fail"},   {-3, "Import Fail"}};
    for (auto [result, text] : cases) {
        ops_.result = result;
        ImportDriver driver(path, {device(0x0508, "192.0.2.10")}, prompts_, ops_);
        driver.runToEnd();
        EXPECT_EQ(driver.entries()[0].progressText(), text) << result;
    }
    ImportDriver video(path, {device(0x1280, "192.0.2.30")}, prompts_, ops_);  // login cancelled
    video.runToEnd();
    EXPECT_EQ(video.entries()[0].progressText(), "Import Canceled");
}

TEST_F(Driver, ImportsIntoSimulatedSwitches) {
    SimDeviceConfig lx = simSwitch("127.86.20.2", 0x6008, firmwareWord(1, 2, 0));
    SimDeviceConfig extended = simSwitch("127.86.20.3", 0x3508, firmwareWord(1, 2, 0), 1);
    extended.importAnswer = ImportAnswer::Invalid;
    extended.importFunction = "port trunking";
    SimPlant plant({lx, extended});
    // Network keys equal to those the search learnt of the LX6008: no Modify IP dialog. (Its
    // short information answer carries no DNS server, so the file names none.)
    const auto path = file(kHeader + "# Model Name\r\nModelName\tLX6008\r\nIPAddress\t127.86.20.2\r\n"
                                     "Netmask\t\t255.0.0.0\r\nGateway\t\t127.0.0.1\r\n"
                                     "ServerName\tfrom file\r\n");
    // The real channel; the pins are recorded (loopback needs none).
    RecordingPathPinner pinner;
    ChannelImportOperations ops(DeviceContext{quickTimeouts(), pinner, prompter()});
    ImportDriver driver(path, {recordOf(lx), recordOf(extended)}, prompts_, ops);
    driver.runToEnd();
    EXPECT_TRUE(prompts_.networkQuestions.empty());
    EXPECT_EQ(texts(driver), (std::vector<std::string>{"Import Success", "Model type mismatch"}));
    EXPECT_EQ(plant.sim.device(0).name, "from file");
    EXPECT_EQ(plant.sim.device(0).dns1, addr("10.0.0.53"));  // the switch keeps its own DNS server
    // Only the switch that is imported into gets a path, removed after its import.
    EXPECT_EQ(pinner.lines(), (std::vector<std::string>{"add-arp 127.86.20.2 02:4B:53:00:10:01 via 0.0.0.0",
                                                        "add-route 127.86.20.2 via 0.0.0.0", "remove-arp 127.86.20.2",
                                                        "remove-route 127.86.20.2"}));

    const auto extPath = file(kHeader + "ModelName\tKSW-508\r\n");
    ImportDriver ext(extPath, {recordOf(extended)}, prompts_, ops);
    ext.runToEnd();
    EXPECT_EQ(texts(ext), (std::vector<std::string>{"Import Fail"}));
    EXPECT_EQ(said().back(), "The port trunking function of the Configuration File has invaild settings !");
}

// An LX6008 file changes the switch's password: the list's record follows it (and the lock
// state with it), so the next command logs in; a record of another device is left alone.
TEST_F(Driver, TheRecordFollowsThePasswordTheImportGaveTheSwitch) {
    for (const std::string password : {"n3w", ""}) {
        SCOPED_TRACE(password);
        SimPlant plant({simSwitch("127.86.21.2", 0x6008, firmwareWord(1, 2, 0))});
        const auto path = file(kHeader + "ModelName\tLX6008\r\nPassword\t" + password + "\r\n");
        RecordingPathPinner pinner;
        ChannelImportOperations ops(DeviceContext{quickTimeouts(), pinner, prompter()});
        DeviceRecord listed = recordOf(plant.sim.device(0));
        ImportDriver driver(path, {listed}, prompts_, ops);
        driver.runToEnd();
        ASSERT_EQ(texts(driver), (std::vector<std::string>{"Import Success"}));
        ASSERT_EQ(plant.sim.device(0).adminPassword, password);

        DeviceRecord other = listed;
        other.mac[5] ^= 1;
        followAppliedImport(other, *driver.entries()[0].applied);
        EXPECT_EQ(fieldText(other.password), "secret");
        followAppliedImport(listed, *driver.entries()[0].applied);
        EXPECT_EQ(fieldText(listed.password), password);
        EXPECT_EQ((listed.flags & kFlagPasswordProtected) != 0, !password.empty());
        EXPECT_EQ(SetDeviceFlag(listed, 7, 40, quickTimeouts()), 0);
    }
}

// The dialog's timer drives the run: a failure that throws fails that device and the run goes on.
TEST_F(Driver, AnExceptionFailsThatDeviceOnly) {
    ops_.result = RecordingOperations::kThrow;
    const auto path = file(kHeader + "ModelName\tKSW-508\r\n");
    ImportDriver driver(path, {device(0x0508, "192.0.2.10"), device(0x0508, "192.0.2.11")}, prompts_, ops_);
    EXPECT_NO_THROW(driver.runToEnd());
    EXPECT_EQ(texts(driver), (std::vector<std::string>{"Import Fail", "Import Fail"}));
    EXPECT_EQ(said(), (std::vector<std::string>{"Import Process Fail: std::bad_alloc", "Import Process Fail: std::bad_alloc"}));
    EXPECT_TRUE(driver.okEnabled());
    EXPECT_EQ(ops_.calls, (std::vector<std::string>{"pin 192.0.2.10", "import 192.0.2.10", "unpin 192.0.2.10",
                                                    "pin 192.0.2.11", "import 192.0.2.11", "unpin 192.0.2.11"}));
}

// Files that are no configuration file stop the run at once with what is wrong with them:
// nothing waits on a FIFO, nothing reads a device or a huge file, nothing throws.
TEST_F(Driver, HostileFilesStopTheRunAtOnceWithTheReason) {
    fs::create_directory(dir_ / "folder.ini");
    ASSERT_EQ(::mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
    writeFile(dir_ / "huge.ini", kHeader);
    fs::resize_file(dir_ / "huge.ini", kMaxConfigFileSize + 1);
    writeFile(dir_ / "recording.ini", std::string(100, 'x'));
    fs::resize_file(dir_ / "recording.ini", 3 << 20);  // no header, within the cap
    const struct {
        fs::path path;
        std::string reason;  // empty: the format error
    } cases[] = {
        {dir_ / "folder.ini", "it is a folder"},
        {dir_ / "fifo.ini", "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {dir_ / "huge.ini", "it is larger than a configuration file can be (4 MiB)"},
        {dir_ / "missing.ini", "No such file or directory"},
        {dir_ / "recording.ini", ""},
    };
    for (const auto& c : cases) {
        messages_.clear();
        const auto start = std::chrono::steady_clock::now();
        ImportDriver driver(c.path, {device(0x6008, "192.0.2.10")}, prompts_, ops_);
        driver.runToEnd();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
        EXPECT_TRUE(driver.stoppedByFormatError()) << c.path;
        EXPECT_EQ(texts(driver), std::vector<std::string>{"Wait.."});
        const std::string expected = c.reason.empty() ? "File format error."
                                                      : "Can not open configuration file " + c.path.string() + ": " + c.reason;
        EXPECT_EQ(said(), std::vector<std::string>{expected});
    }
    EXPECT_TRUE(ops_.calls.empty());

    // The same files given straight to the import: refused before the switch is contacted.
    for (const auto& c : cases) {
        DeviceRecord entry = device(0x6008, "127.86.99.1");
        entry.firmwareVersion = firmwareWord(1, 4, 1);
        DeviceRecord copy = entry;
        EXPECT_EQ(importConfiguration(entry, copy, c.path, quickTimeouts()), kFileError) << c.path;
    }
}

}  // namespace
}  // namespace ksw
