// Hostile or broken switches: every operation ends within its (shortened) time-outs with -1,
// reads nothing past a buffer (run under ASan) and leaves no descriptor open.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

#include "protocol/operations.h"
#include "protocol_test_support.h"
#include "support/scratch_dir.h"

namespace ksw {
namespace {

using namespace prototest;
namespace fs = std::filesystem;

// The limit on each case's duration is six of these waits.
constexpr int kWaitMs = 250;  // every wait of the client

using Operation = std::function<int(DeviceRecord&)>;

// Runs body on an open, logged-in channel to the record's device.
int loggedIn(DeviceRecord& record, const std::function<int(CommandChannel&)>& body) {
    // A failed open or login returns -1, just as a failed operation does.
    CommandChannel channel(quickTimeouts(kWaitMs));
    if (OpenConnection(channel, record.ipAddr) != 0 || Login(channel, "admin", fieldText(record.password)) != 0)
        return -1;
    return body(channel);
}

// One fault scenario: the fault, the command code it fires on, the protocol number passed to
// simSwitch, and the operation to run.
struct Case {
    const char* name;
    CommandFault fault;
    // -1 makes the fault apply from the very first exchange, as in "silent from the start".
    int code;  // the command the fault hits
    int protocol;
    Operation operation;
};

TEST(HostileDevice, EveryOperationFailsInTimeWithoutHarm) {
    test::ScratchDir dir;
    const fs::path importFile = dir / "in.ini";
    // The import source. At the end it must be the only file in the folder.
    std::ofstream(importFile) << std::string(2500, 'k');
    const ChannelTimeouts t = quickTimeouts(kWaitMs);

    Operation info = [&](DeviceRecord& r) { return GetInfoText(r, t); };
    Operation readBlock = [&](DeviceRecord& r) {
        std::vector<uint8_t> block;
        return ReadNetworkSettings(r, block, t);
    };
    Operation apply = [&](DeviceRecord& r) {
        std::vector<uint8_t> block(12364, 0);
        // The target is a copy of the source record, so the same settings are applied back.
        DeviceRecord target = r;
        return ApplyNetworkSettings(r, target, block, t);
    };
    Operation flag = [&](DeviceRecord& r) { return SetDeviceFlag(r, 256, 40, t); };
    Operation plain = [&](DeviceRecord& r) { return SendPlainCommand(r, CMD_SET_DEFAULT, t); };
    Operation exportText = [&](DeviceRecord& r) {
        // Each export file is named after its device address, so exports running side by side
        // never share a file.
        return loggedIn(r, [&](CommandChannel& c) { return exportFileTo(c, dir / formatIp(r.ipAddr)); });
    };
    Operation smtp = [&](DeviceRecord& r) {
        return loggedIn(r, [&](CommandChannel& c) {
            std::string text;
            int rc = getSmtpPassword(c, r.serialNo, "secret", text);
            // The call counts as a success if it returned 0 or produced any text at all. A partly
            // deciphered password therefore also breaks the -1 expectation.
            return rc == 0 || !text.empty() ? 0 : -1;
        });
    };
    Operation modules = [&](DeviceRecord& r) { return loggedIn(r, [&](CommandChannel& c) { return readModuleWords(c, r); }); };
    Operation import = [&](DeviceRecord& r) {
        return loggedIn(r, [&](CommandChannel& c) { return importFileFrom(c, importFile, {}); });
    };

    using F = CommandFault;
    const std::vector<Case> cases = {
        {"oversized information text", F::OversizedLength, CMD_GET_INFO, 1, info},
        {"oversized block", F::OversizedLength, CMD_GET_BLOCK, 0, readBlock},
        {"oversized configuration text", F::OversizedLength, CMD_EXPORT_FILE, 1, exportText},
        {"oversized SMTP password", F::OversizedLength, CMD_GET_SMTP_PASSWORD, 0, smtp},
        {"endless information text", F::EndlessAnswer, CMD_GET_INFO, 1, info},
        {"endless block", F::EndlessAnswer, CMD_GET_BLOCK, 0, readBlock},
        {"endless configuration text", F::EndlessAnswer, CMD_EXPORT_FILE, 1, exportText},
        {"endless SMTP password", F::EndlessAnswer, CMD_GET_SMTP_PASSWORD, 0, smtp},
        {"block cut short", F::CloseMidAnswer, CMD_GET_BLOCK, 0, readBlock},
        {"challenge cut short", F::CloseMidAnswer, CMD_GET_CHALLENGE, 0, flag},
        {"network acknowledgement cut short", F::CloseMidAnswer, CMD_SET_NETWORK, 1, apply},
        {"module words cut short", F::CloseMidAnswer, CMD_GET_MODULE_WORDS, 0, modules},
        {"import answer cut short", F::CloseMidAnswer, CMD_IMPORT_FILE, 1, import},
        {"silent from the start", F::StopAnswering, -1, 0, info},
        {"silent after the login", F::StopAnswering, CMD_SET_FLAG, 0, flag},
        {"silent at save", F::StopAnswering, CMD_SAVE, 0, apply},
        {"silent at the import header", F::StopAnswering, CMD_IMPORT_FILE, 1, import},
        {"silent SMTP password", F::StopAnswering, CMD_GET_SMTP_PASSWORD, 0, smtp},
        {"wrong code of the login answer", F::WrongCode, CMD_LOGIN, 0, plain},
        {"wrong code of a block acknowledgement", F::WrongCode, CMD_PUT_BLOCK, 0, apply},
        {"wrong code of an information answer", F::WrongCode, CMD_GET_INFO, 1, info},
        {"wrong challenge", F::WrongStatus, CMD_GET_CHALLENGE, 0, plain},
        {"refused password", F::WrongStatus, CMD_SET_PASSWORD, 0, apply},
        {"refused default", F::WrongStatus, CMD_SET_DEFAULT, 0, plain},
        {"reset instead of the block", F::Reset, CMD_GET_BLOCK, 0, readBlock},
    };
    // The descriptor count taken before the plant exists. It is compared after the block closes
    // and everything inside it is destroyed.
    const size_t before = openDescriptors();
    {
        std::vector<SimDeviceConfig> devices;
        for (size_t i = 0; i < cases.size(); ++i) {
            // Each case gets its own loopback address, offset by its index.
            const std::string addr = "127.79.40." + std::to_string(10 + i);
            SimDeviceConfig d = simSwitch(addr.c_str(), 0x3508, 0x01020000, cases[i].protocol);
            // Every device holds an SMTP password, so the SMTP cases have text the switch could
            // return.
            d.smtpPassword = "mail#Pass";
            d.faults.command = cases[i].fault;
            d.faults.commandCode = cases[i].code;
            devices.push_back(d);
        }
        SimPlant plant(devices);
        // The cases run side by side, each against its own device.
        std::vector<int> results(cases.size(), 99);
        std::vector<int64_t> took(cases.size(), 0);
        std::vector<std::thread> runs;
        for (size_t i = 0; i < cases.size(); ++i) {
            // i is captured by value. The vectors are shared, but each thread writes only slot i,
            // so the threads need no lock.
            runs.emplace_back([&, i] {
                DeviceRecord record = recordOf(devices[i]);
                const int64_t start = steadyMs();
                results[i] = cases[i].operation(record);
                took[i] = elapsedMs(start);
            });
        }
        // All threads are joined before results and took are read.
        for (auto& run : runs) run.join();
        for (size_t i = 0; i < cases.size(); ++i) {
            // The result must be exactly -1, not some other failure code.
            EXPECT_EQ(results[i], -1) << cases[i].name;
            // The longest path: a few waits, or the whole-answer limit of an endless answer.
            EXPECT_LT(took[i], 6 * kWaitMs) << cases[i].name;
        }
    }
    // With the plant and every channel gone, the descriptor count must be back where it started.
    EXPECT_EQ(openDescriptors(), before);
    std::vector<fs::path> left;
    // The listing checks that no failed export left a file or a partial file behind.
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"in.ini"}) << "an export left a file behind";
}

}  // namespace
}  // namespace ksw
