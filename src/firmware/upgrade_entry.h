#pragma once
// One device's unit of work in a firmware upgrade: the copy of its record, the image and the
// upload code, and the words its worker publishes (state, result, progress, image size) for
// the user-interface thread to poll without a lock.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "discovery/device_record.h"
#include "protocol/channel.h"

namespace ksw {

// Upload codes: the first byte of the request, echoed by the switch.
constexpr int32_t kUploadFirmware = 13;  // firmware image, "*.rom"
constexpr int32_t kUploadBios = 37;      // "*.rom"
constexpr int32_t kUploadHttp = 38;      // video servers, over HTTP
constexpr int32_t kUploadFbBin = 39;     // "*.bin", followed by a checksum
constexpr int32_t kUploadNova30 = 42;    // "*.n30"

bool isSwitchUploadCode(int32_t code);

enum class UpgradeState : int32_t { Waiting = 0, Transmitting = 1, Saving = 2, Done = 3, Failed = 4 };

// Result codes of an upload (0 success).
constexpr int32_t kUpOk = 0;
constexpr int32_t kUpFormatOrMemory = -1;
constexpr int32_t kUpNetwork = -3;
constexpr int32_t kUpTimeout = -4;
constexpr int32_t kUpTransmit = -6;
constexpr int32_t kUpFormat = -10;
constexpr int32_t kUpNotSupported = -13;
constexpr int32_t kUpDowngrade = -14;
// No worker thread could be started for the entry (the system's thread limit).
constexpr int32_t kUpNoWorker = -30;

// The largest image the 32-bit size field of the request can announce.
constexpr uint64_t kImageSizeMax = 0xFFFFFFFFu;

struct UpgradeEntry {
    DeviceRecord device;  // copied when the command started
    std::filesystem::path imagePath;
    int32_t uploadCode = kUploadFirmware;

    std::atomic<int32_t> state{0};     // UpgradeState
    std::atomic<int32_t> result{0};    // meaningful in state Failed
    std::atomic<int32_t> progress{0};  // Transmitting: percent; Saving: hundredths of a percent
    std::atomic<uint32_t> imageSize{0};
    // Why the image could not be sent, as an errno value (EFBIG: larger than the size field
    // can announce); 0 when it could. The session tells the operator once per run.
    std::atomic<int32_t> imageError{0};

    // Shuts the entry's socket down from any thread: every wait of the upload ends at once.
    CancelToken cancel;
    std::thread worker;

    UpgradeState currentState() const { return static_cast<UpgradeState>(state.load()); }
    bool final() const {
        const UpgradeState s = currentState();
        return s == UpgradeState::Done || s == UpgradeState::Failed;
    }
};

// The result for a status byte that is not the accepting one (the status byte is signed).
int32_t resultForStatus(uint8_t status);
// The row text of a failed switch entry.
std::string switchFailureText(int32_t result);

}  // namespace ksw
