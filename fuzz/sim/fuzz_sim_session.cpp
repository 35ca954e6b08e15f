// libFuzzer target: the simulated switch's command session on an arbitrary stream of
// requests, cut into requests the way a command connection reads them. The first byte chooses
// the device and whether the session logs in properly first, so that the commands behind the
// login are reached too.

#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "protocol/frames.h"
#include "sim/sim_devices.h"
#include "sim/device_state.h"
#include "sim/switch_session.h"

using namespace ksw;
using ksw::fuzz::check;

namespace {

void logIn(SwitchSession& session, const SimDeviceConfig& device) {
    const Bytes challengeRequest{CMD_GET_CHALLENGE};
    const auto challenge = session.answer(challengeRequest);
    check(challenge.has_value());
    const auto nonce = parseChallengeAnswer(challenge->bytes);
    check(nonce.has_value());
    const auto login = buildLoginFrame("admin", loginDigest(device.adminPassword, *nonce));
    const auto answer = session.answer(login);
    check(answer && isAcknowledgement(answer->bytes, CMD_LOGIN));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader in(data, size);
    const uint8_t choice = in.byte();
    SimSharedDevice device;
    device.config = fuzz::simDevice(choice);
    initSwitchState(device.config, device.state);
    const size_t blockSize = device.state.block.size();
    SwitchSession session(device);
    if (choice & 0x80) logIn(session, device.config);

    while (!in.empty()) {
        const uint8_t code = in.rest()[0];
        const auto head = SwitchSession::headLength(code);
        if (!head) return 0;  // the switch hangs up on a code it does not know
        const auto headBytes = in.take(*head);
        if (headBytes.size() < *head) return 0;  // the connection ends mid-request
        Bytes request(headBytes.begin(), headBytes.end());
        if (code == CMD_IMPORT_FILE) {
            const auto header = parseImportHeader(request);
            if (!header) return 0;
            const SimAnswer first = session.importStart(*header);
            check(first.bytes.size() == kAckSize);
            if (first.bytes[1] != kImportStatusOk) continue;
            const auto file = in.take(header->fileSize);
            if (file.size() < header->fileSize) return 0;
            if (auto final = session.importFinish(*header, Bytes(file.begin(), file.end())))
                check(final->bytes.size() == kImportFinalSize);
            continue;
        }
        const auto body = in.take(SwitchSession::bodyLength(request));
        request.insert(request.end(), body.begin(), body.end());
        const auto answer = session.answer(request);
        if (!answer) return 0;  // the switch hangs up
        check(!answer->bytes.empty() && (code == CMD_LOGIN || answer->bytes[0] == code));
        // The block the switch keeps never changes its size.
        std::lock_guard lock(device.mutex);
        check(device.state.block.size() == blockSize);
    }
    return 0;
}
