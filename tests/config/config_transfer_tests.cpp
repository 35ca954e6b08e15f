// exportConfiguration and importConfiguration against simulated switches on loopback.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cfgfile_test_support.h"
#include "support/test_records.h"
#include "config/block_layout.h"
#include "config/transfer/config_transfer.h"
#include "platform/notifier.h"
#include "protocol/frames.h"

namespace ksw {
namespace {

using namespace cfgtest;

// Hand-made import files below start with this line, and non-extended exports are checked against
// it; the line ends are CRLF, as in the exported files.
const std::string kHeader = "[Kestrelwire Server Configuration File]\r\n";

// Substring test used to check single lines of an export; each expected part is wrapped in "\r\n"
// where the test must match a whole line and not a fragment of a longer key.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Keeps the simulator's command log in order, duplicates included, but drops the challenge and
// login exchange. The tests then compare only the commands of the work itself, whatever the login
// needs.
std::vector<uint8_t> commandsAfterLogin(const SimCounters& c) {
    std::vector<uint8_t> codes;
    for (uint8_t code : c.commands)
        if (code != CMD_GET_CHALLENGE && code != CMD_LOGIN) codes.push_back(code);
    return codes;
}

// Each test gets a fresh scratch folder, and a notifier that captures what the code under test
// says to the operator. messages_ is declared before scope_, so it is built before the scope
// installs it and destroyed only after the scope is gone.
class ConfigTransfer : public ::testing::Test {
protected:
    ScratchDir dir_;
    RecordingNotifier messages_;
    ScopedNotifier scope_{messages_};
};

TEST_F(ConfigTransfer, ExportWritesTheFileOfTheSwitchsGeneration) {
    SimDeviceConfig row2 = simSwitch("127.86.1.2", 0x6008, firmwareWord(1, 2, 0));
    SimDeviceConfig row5 = simSwitch("127.86.1.3", 0x6028, firmwareWord(2, 0, 6));
    row5.location = "Hall B, line 5";
    // The plant serves the configs in vector order, so sim index 0 is row2 and index 1 is row5.
    SimPlant plant({row2, row5});

    ASSERT_EQ(exportConfiguration(recordOf(row2), dir_ / "row2.ini", quickTimeouts()), 0);
    const std::string file2 = readFile(dir_ / "row2.ini");
    EXPECT_TRUE(file2.starts_with(kHeader + "# Model Name\r\nModelName\tLX6008\r\n"));
    EXPECT_TRUE(contains(file2, "\r\nServerName\tline-5\r\n"));
    EXPECT_TRUE(contains(file2, "\r\nPassword\tsecret\r\n"));
    EXPECT_TRUE(contains(file2, "\r\nMailServer\t"));
    EXPECT_FALSE(contains(file2, "SMTPPassword"));
    EXPECT_TRUE(file2.ends_with("\r\n# ----------End of File----------\r\n"));
    // A row2 file has no SMTPPassword line, yet the export still reads the password after the
    // block: one read of each, nothing written.
    EXPECT_EQ(commandsAfterLogin(plant.sim.counters(0)), (std::vector<uint8_t>{CMD_GET_BLOCK, CMD_GET_SMTP_PASSWORD}));

    ASSERT_EQ(exportConfiguration(recordOf(row5), dir_ / "row5.ini", quickTimeouts()), 0);
    const std::string file5 = readFile(dir_ / "row5.ini");
    EXPECT_TRUE(contains(file5, "\r\nModelName\tLX6008-S-SC\r\n"));
    EXPECT_TRUE(contains(file5, "\r\nLocation\t\tHall B, line 5\r\n"));
    EXPECT_TRUE(contains(file5, "\r\nSMTPPassword\tsmtp pw\r\n"));
    // The section title is matched exactly as the generation writes it.
    EXPECT_TRUE(contains(file5, "# Relay Warnning Setting  #"));
}

// The switch answers the block request with a wrong command code, so the export fails with -1.
TEST_F(ConfigTransfer, FailedBlockReadLeavesTheExistingFileAsItWas) {
    SimDeviceConfig d = simSwitch("127.86.2.2", 0x6008, firmwareWord(1, 4, 1));
    d.faults.command = CommandFault::WrongCode;
    d.faults.commandCode = CMD_GET_BLOCK;
    SimPlant plant({d});
    writeFile(dir_ / "keep.ini", "previous export\r\n");
    EXPECT_EQ(exportConfiguration(recordOf(d), dir_ / "keep.ini", quickTimeouts()), -1);
    EXPECT_EQ(readFile(dir_ / "keep.ini"), "previous export\r\n");
    // One file in the folder means the failed export left no partial or temporary file beside the
    // kept one.
    EXPECT_EQ(dir_.fileCount(), 1u);
}

// An export holds passwords in clear: created for the owner only, and a file the operator had
// made private stays private. Both kinds of switch: the extended one's own text, and the file
// an LX6008's generation writes.
TEST_F(ConfigTransfer, ExportedFilesAreReadableByTheOwnerOnly) {
    // The last argument sets protocol 1, the extended kind whose file text comes from the switch
    // itself (see the header check below).
    SimDeviceConfig extended = simSwitch("127.86.30.2", 0x3508, firmwareWord(2, 1, 0), 1);
    SimDeviceConfig lx = simSwitch("127.86.30.3", 0x6008, firmwareWord(1, 4, 1));
    SimPlant plant({extended, lx});
    // Under umask 022 a plainly created file would be 0644, so a 0600 result shows the export sets
    // the mode itself. The old mask is put back after the loops.
    const mode_t oldMask = ::umask(022);
    for (const SimDeviceConfig* d : {&extended, &lx}) {
        // -1 means no file yet; 0644 is an existing world-readable file; 0600 is an existing
        // private one. All three must end at 0600.
        for (int existing : {-1, 0644, 0600}) {
            const fs::path file = dir_ / "export.ini";
            fs::remove(file);
            if (existing >= 0) {
                writeFile(file, "old\r\n");
                ::chmod(file.c_str(), mode_t(existing));
            }
            ASSERT_EQ(exportConfiguration(recordOf(*d), file, quickTimeouts()), 0);
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << d->modelId << " over " << std::oct << existing;
            // An empty prefix always matches, so the header is checked only for the LX6008.
            EXPECT_TRUE(readFile(file).starts_with(d->protocol == 1 ? "" : kHeader));
            EXPECT_EQ(dir_.fileCount(), 1u);
        }
    }
    ::umask(oldMask);
}

// A file that cannot be written is the file's failure, said as such, and nothing is asked of
// the switch.
TEST_F(ConfigTransfer, ExportToAnUnwritableFileFailsBeforeTheSwitchIsAsked) {
    SimDeviceConfig extended = simSwitch("127.86.31.2", 0x3508, firmwareWord(2, 1, 0), 1);
    SimDeviceConfig lx = simSwitch("127.86.31.3", 0x6008, firmwareWord(1, 4, 1));
    SimPlant plant({extended, lx});
    fs::create_directory(dir_ / "folder.ini");
    // A missing parent folder gives ENOENT and a folder in the file's place gives EISDIR; both
    // must be reported through the error out-parameter.
    const struct {
        fs::path path;
        int error;
    } cases[] = {{dir_ / "no-such-folder" / "x.ini", ENOENT}, {dir_ / "folder.ini", EISDIR}};
    // i selects the device and its simulator counters together: index 0 is the extended switch,
    // index 1 the LX6008, as passed to SimPlant.
    for (size_t i = 0; i < 2; ++i) {
        const SimDeviceConfig& d = i == 0 ? extended : lx;
        for (const auto& c : cases) {
            int error = 0;
            EXPECT_EQ(exportConfiguration(recordOf(d), c.path, quickTimeouts(), nullptr, &error), kFileError);
            EXPECT_EQ(error, c.error) << c.path;
            // An empty command log shows the file was checked before any connection sent a
            // command.
            EXPECT_TRUE(plant.sim.counters(i).commands.empty()) << c.path;
        }
    }
    EXPECT_EQ(fileErrorText(dir_ / "folder.ini", EISDIR),
              "Can not write the configuration file " + (dir_ / "folder.ini").string() + ": it is a folder");
}

// firmwareWord(0, 9, 0) is chosen so that no generation row serves the switch; export and import
// both stop before connecting.
TEST_F(ConfigTransfer, ASwitchNoGenerationServesHasNoFileSupport) {
    SimDeviceConfig d = simSwitch("127.86.3.2", 0x6008, firmwareWord(0, 9, 0));
    SimPlant plant({d});
    EXPECT_EQ(exportConfiguration(recordOf(d), dir_ / "none.ini", quickTimeouts()), kNoFileSupport);
    EXPECT_EQ(noFileSupportText(recordOf(d)), "LX6008 with firmware 0.9 has no configuration file support.");
    writeFile(dir_ / "in.ini", kHeader + "ServerName\tx\r\n");
    DeviceRecord copy = recordOf(d);
    EXPECT_EQ(importConfiguration(recordOf(d), copy, dir_ / "in.ini", quickTimeouts()), kNoFileSupport);
    // Exactly one message after both calls: the export only returns its code, while the import
    // also tells the operator.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].text, noFileSupportText(recordOf(d)));
    EXPECT_EQ(plant.sim.counters(0).connections, 0u);
    EXPECT_FALSE(fs::exists(dir_ / "none.ini"));
}

// The Export Configuration command as both front ends run it: the path pinned around the one
// conversation, and the operator's text for each outcome.
TEST_F(ConfigTransfer, ExportCommandPinsAroundTheConversationAndSaysHowItWent) {
    SimDeviceConfig lx = simSwitch("127.86.5.2", 0x6008, firmwareWord(1, 2, 0));
    SimPlant plant({lx});
    // The pinner records each path change as a text line instead of touching the system tables.
    RecordingPathPinner pinner;
    const DeviceContext context{quickTimeouts(), pinner, prompter()};
    // The expected lines are two additions before the conversation and two removals after it, for
    // success and for refusal alike.
    const std::vector<std::string> pinned = {"add-arp 127.86.5.2 02:4B:53:00:10:01 via 0.0.0.0",
                                             "add-route 127.86.5.2 via 0.0.0.0", "remove-arp 127.86.5.2",
                                             "remove-route 127.86.5.2"};

    const ExportOutcome ok = runExport(recordOf(lx), dir_ / "ok.ini", context);
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.text, "Export configuration to file OK.");
    EXPECT_EQ(pinner.lines(), pinned);

    pinner.clear();
    DeviceRecord wrongPassword = recordOf(lx);
    // A wrong password makes the switch refuse the login; the path is still pinned and released,
    // and no file is created.
    setFieldText(wrongPassword.password, "wrong");
    const ExportOutcome refused = runExport(wrongPassword, dir_ / "no.ini", context);
    EXPECT_EQ(refused.text, kNotAccessibleText);
    EXPECT_EQ(pinner.lines(), pinned);
    EXPECT_FALSE(fs::exists(dir_ / "no.ini"));

    pinner.clear();
    // A record that is not a switch is refused by runExport itself, so no path is pinned.
    DeviceRecord video = test::makeRecord(0x1280, "127.86.5.3", 0x53);
    setFieldText(video.modelName, "Vexon-2100");
    EXPECT_EQ(runExport(video, dir_ / "video.ini", context).text,
              "Vexon-2100: exporting from video servers is not supported yet.");
    EXPECT_TRUE(pinner.lines().empty());  // refused before anything is sent
}

TEST_F(ConfigTransfer, ExportThenImportSendsTheSameBlockBack) {
    SimDeviceConfig d = simSwitch("127.86.4.2", 0x6018, firmwareWord(1, 5, 1));
    SimPlant plant({d});
    const DeviceRecord entry = recordOf(d);
    // The block as it was before the round trip, kept for the item comparison below.
    const std::vector<uint8_t> before = plant.sim.switchState(0).block;
    ASSERT_EQ(exportConfiguration(entry, dir_ / "rt.ini", quickTimeouts()), 0);
    DeviceRecord copy = entry;
    ASSERT_EQ(importConfiguration(entry, copy, dir_ / "rt.ini", quickTimeouts()), 0);
    // Item by item: the simulator's block is zero-filled where a switch would pad with blanks.
    const std::vector<uint8_t> after = plant.sim.switchState(0).block;
    // Row 4 is the row kGenerations gives for this same model and firmware.
    const ConfigGeneration& row = configGenerationTable()[4];
    ASSERT_EQ(after.size(), row.blockSize());
    for (const BlockItem& it : row.layout->items()) {
        // The switch keeps its SMTP password apart: its block's item 151 is empty, the one
        // sent back carries the password.
        if (it.id == item::SmtpPassword) continue;
        std::string textBefore, textAfter;
        uint32_t numberBefore = 0, numberAfter = 0;
        // getItem is overloaded on its output type. Reading every item both as text and as a
        // number compares each item whatever its kind, without relying on zero or blank padding
        // bytes.
        row.getItem(it.id, before, textBefore);
        row.getItem(it.id, after, textAfter);
        row.getItem(it.id, before, numberBefore);
        row.getItem(it.id, after, numberAfter);
        EXPECT_EQ(textAfter, textBefore) << "item " << it.id;
        EXPECT_EQ(numberAfter, numberBefore) << "item " << it.id;
    }
    EXPECT_EQ(plant.sim.switchState(0).smtpPassword, "smtp pw");
    // The export reads block and SMTP password; the import reads both again, then writes the
    // block, the admin password and the SMTP password, and saves last.
    EXPECT_EQ(commandsAfterLogin(plant.sim.counters(0)),
              (std::vector<uint8_t>{CMD_GET_BLOCK, CMD_GET_SMTP_PASSWORD, CMD_GET_BLOCK, CMD_GET_SMTP_PASSWORD,
                                    CMD_PUT_BLOCK, CMD_SET_PASSWORD, CMD_PUT_SMTP_PASSWORD, CMD_SAVE}));
    EXPECT_TRUE(messages_.messages().empty());
}

// The switch keeps its SMTP password apart from its block, whose item 151 may hold an old
// copy: an import sends back the password the switch tells, unless the file sets a new one.
TEST_F(ConfigTransfer, ImportKeepsTheSwitchsSmtpPasswordUnlessTheFileSetsOne) {
    // Without the key, the password the switch reports ("smtp pw") must come back rather than the
    // stale block copy; with the key, the file's value wins.
    const std::pair<std::string, std::string> cases[] = {{"", "smtp pw"}, {"SMTPPassword\tn3w mail\r\n", "n3w mail"}};
    // Each case builds its own plant on the same address; the plant is destroyed at the end of the
    // iteration, so the next case starts from a fresh switch.
    for (const auto& [key, expected] : cases) {
        SimDeviceConfig d = simSwitch("127.86.6.2", 0x6008, firmwareWord(1, 5, 1));
        d.blockItems[item::SmtpPassword] = std::string("stale copy");
        SimPlant plant({d});
        writeFile(dir_ / "smtp.ini", kHeader + "ModelName\tLX6008\r\nServerName\tPress 7\r\n" + key);
        const DeviceRecord entry = recordOf(d);
        DeviceRecord copy = entry;
        ASSERT_EQ(importConfiguration(entry, copy, dir_ / "smtp.ini", quickTimeouts()), 0);
        EXPECT_EQ(plant.sim.switchState(0).smtpPassword, expected);
        EXPECT_EQ(plant.sim.device(0).name, "Press 7");
    }
}

// A block of another length than the generation's is of a layout the program does not know:
// nothing is read from it, exported from it or written back.
TEST_F(ConfigTransfer, BlockOfTheWrongLengthIsRefused) {
    const size_t size = configGenerationTable()[1].blockSize();
    // One byte short and one byte over row 1's block size; both must be refused.
    for (const size_t announced : {size - 1, size + 1}) {
        SimDeviceConfig d = simSwitch("127.86.7.2", 0x3508, firmwareWord(1, 2, 0));
        d.blockAnswerSize = announced;
        SimPlant plant({d});
        const DeviceRecord entry = recordOf(d);
        std::vector<uint8_t> block;
        DeviceRecord read = entry;
        // The block read itself fails with -1 on the length, before export or import could use it.
        EXPECT_EQ(ReadNetworkSettings(read, block, quickTimeouts()), -1) << announced;
        EXPECT_EQ(exportConfiguration(entry, dir_ / "wrong.ini", quickTimeouts()), -1);
        EXPECT_FALSE(fs::exists(dir_ / "wrong.ini"));
        writeFile(dir_ / "name.ini", kHeader + "ModelName\tKSW-508\r\nSwitchName\tx\r\n");
        DeviceRecord copy = entry;
        EXPECT_EQ(importConfiguration(entry, copy, dir_ / "name.ini", quickTimeouts()), -1);
        const std::vector<uint8_t> seen = plant.sim.counters(0).commands;
        // Neither a block write nor a save reached the switch, and its name keeps the "line-5"
        // that simSwitch gives (see the first export test).
        EXPECT_EQ(std::count(seen.begin(), seen.end(), CMD_PUT_BLOCK), 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), CMD_SAVE), 0);
        EXPECT_EQ(plant.sim.device(0).name, "line-5");
    }
}

TEST_F(ConfigTransfer, ImportedNameReachesTheSwitch) {
    SimDeviceConfig d = simSwitch("127.86.5.2", 0x6008, firmwareWord(1, 0, 0));
    SimPlant plant({d});
    writeFile(dir_ / "name.ini", kHeader + "# Model Name\r\nModelName\tLX6008\r\nServerName\tPress 7 north\r\n");
    DeviceRecord copy = recordOf(d);
    ASSERT_EQ(importConfiguration(recordOf(d), copy, dir_ / "name.ini", quickTimeouts()), 0);
    EXPECT_EQ(plant.sim.device(0).name, "Press 7 north");
    // Only the name came from the file; the admin password stays the one the switch had.
    EXPECT_EQ(plant.sim.device(0).adminPassword, "secret");
}

// The file is opened before any connection, so a missing file costs no connection, and the message
// carries the system's error text.
TEST_F(ConfigTransfer, UnreadableFileFailsWithoutTouchingTheSwitch) {
    SimDeviceConfig d = simSwitch("127.86.6.2", 0x6008, firmwareWord(1, 0, 0));
    SimPlant plant({d});
    DeviceRecord copy = recordOf(d);
    EXPECT_EQ(importConfiguration(recordOf(d), copy, dir_ / "missing.ini", quickTimeouts()), kFileError);
    EXPECT_EQ(plant.sim.counters(0).connections, 0u);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].text,
              "Can not open configuration file " + (dir_ / "missing.ini").string() + ": No such file or directory");
}

// Two extended switches: one answers the import with an invalid-settings reply naming a function,
// the other never answers.
TEST_F(ConfigTransfer, ExtendedSwitchAnswersAreReported) {
    SimDeviceConfig invalid = simSwitch("127.86.7.2", 0x3508, firmwareWord(1, 2, 0), 1);
    invalid.importAnswer = ImportAnswer::Invalid;
    invalid.importFunction = "snmp";
    SimDeviceConfig silent = simSwitch("127.86.7.3", 0x3508, firmwareWord(1, 2, 0), 1);
    silent.importAnswer = ImportAnswer::Silent;
    SimPlant plant({invalid, silent});
    writeFile(dir_ / "ext.ini", kHeader + "ModelName\tKSW-508\r\n");

    DeviceRecord copy = recordOf(invalid);
    // -2 for the invalid answer, whose message carries the switch's function name; -4 for the
    // timeout.
    EXPECT_EQ(importConfiguration(recordOf(invalid), copy, dir_ / "ext.ini", quickTimeouts()), -2);
    copy = recordOf(silent);
    EXPECT_EQ(importConfiguration(recordOf(silent), copy, dir_ / "ext.ini", quickTimeouts()), -4);
    const auto said = messages_.messages();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].text, "The snmp function of the Configuration File has invaild settings !");
    EXPECT_EQ(said[0].icon, MessageIcon::None);
    EXPECT_EQ(said[1].text, "Import Process Timeout.");
}

// row is the index into configGenerationTable that selectGenerations must pick first for this
// model and firmware.
struct GenerationCase {
    int row;
    uint16_t modelId;
    uint32_t firmware;
};

// One model and firmware per generation row; the KSW-726 with modules 1, 3 and a gigabit port.
const GenerationCase kGenerations[] = {
    {0, 0x0518, firmwareWord(1, 0, 2)}, {1, 0x2528, firmwareWord(1, 2, 0)}, {2, 0x6008, firmwareWord(1, 2, 0)},
    {3, 0x6038, firmwareWord(1, 4, 1)}, {4, 0x6018, firmwareWord(1, 5, 1)}, {5, 0x6008, firmwareWord(2, 0, 6)},
    {6, 0x0726, firmwareWord(1, 0, 0)},
};

// The file without the lines of the settings the import must not take from it: the network
// settings, which the operator confirms per device and the apply sequence sends.
std::string withoutNetworkLines(const std::string& file) {
    // Walks the file line by line, keeping each line's own "\n" so the kept lines join back
    // unchanged.
    std::string out;
    size_t at = 0;
    while (at < file.size()) {
        // A last line without "\n" yields npos; substr then takes the rest, and at jumps to the
        // end to stop the loop.
        const size_t end = file.find('\n', at);
        const std::string line = file.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        at = end == std::string::npos ? file.size() : end + 1;
        bool network = false;
        for (const char* key : {"IPAddress\t", "DHCP\t", "AUTOIP\t", "Netmask\t", "Gateway\t", "DNSIP\t", "DNSIP1\t"})
            network |= line.starts_with(key);
        if (!network) out += line;
    }
    return out;
}

// Inherits the scratch folder and captured notifier, and takes one GenerationCase per instance.
class EveryGeneration : public ConfigTransfer, public ::testing::WithParamInterface<GenerationCase> {};

// Export from a switch with a working plant's settings, import the file into a factory-fresh
// switch of the same generation, export that one: the same file but for the network settings.
TEST_P(EveryGeneration, ExportImportExportGivesTheSameFile) {
    const GenerationCase g = GetParam();
    // Row r uses 127.86.30.(10+2r) for the source and 127.86.30.(11+2r) for the target; rows 0 to
    // 6 give 10 to 23, all distinct.
    const std::string host = "127.86.30." + std::to_string(10 + 2 * g.row);
    const std::string fresh = "127.86.30." + std::to_string(11 + 2 * g.row);
    SimDeviceConfig source = simSwitch(host.c_str(), g.modelId, g.firmware);
    SimDeviceConfig target = simSwitch(fresh.c_str(), g.modelId, g.firmware);
    source.name = "Press line 4";
    source.location = "Hall C";
    // The target starts from factory settings with no SMTP password, so whatever it later holds
    // came through the import.
    target.blockSettings = SimBlockSettings::Factory;
    target.smtpPassword.clear();
    // Both switches get the same modules, in slots 0, 2 and 6, so the KSW-726 file's module keys
    // fit the target.
    for (SimDeviceConfig* d : {&source, &target}) {
        d->modules[0] = {true, "KSW-M4TX", "4 x 10/100BASE-TX"};
        d->modules[2] = {true, "KSW-M4TX", "4 x 10/100BASE-TX"};
        d->modules[6] = {true, "KSW-MG1", "Gigabit uplink"};
    }
    SimPlant plant({source, target});
    // Guards the case table: if this model and firmware chose another row, the test would not
    // cover the row it is named after.
    ASSERT_EQ(selectGenerations(recordOf(source)).front()->row, g.row);

    ASSERT_EQ(exportConfiguration(recordOf(source), dir_ / "source.ini", quickTimeouts()), 0);
    DeviceRecord copy = recordOf(target);
    ASSERT_EQ(importConfiguration(recordOf(target), copy, dir_ / "source.ini", quickTimeouts()), 0);
    ASSERT_EQ(exportConfiguration(recordOf(target), dir_ / "target.ini", quickTimeouts()), 0);

    const std::string before = readFile(dir_ / "source.ini");
    const std::string after = readFile(dir_ / "target.ini");
    // The files must differ, since each switch's own addresses are exported.
    EXPECT_NE(before, after);  // the switches' own addresses
    EXPECT_EQ(withoutNetworkLines(after), withoutNetworkLines(before));
    // The import left the target's IP address as it was; network settings are not taken from the
    // file.
    EXPECT_EQ(plant.sim.device(1).ip, addr(fresh.c_str()));
    if (g.row != 2) {  // row 2 files carry none
        EXPECT_EQ(plant.sim.switchState(1).smtpPassword, "smtp pw");
    }
    EXPECT_TRUE(messages_.messages().empty());
}

// Names the instances Row0 to Row6 after each case's row.
INSTANTIATE_TEST_SUITE_P(Rows, EveryGeneration, ::testing::ValuesIn(kGenerations),
                         [](const auto& info) { return "Row" + std::to_string(info.param.row); });

}  // namespace
}  // namespace ksw
