/*
 * Classifies upload codes and turns a switch's status byte and an upload's result code into the
 * result and row text that the dialog shows.
 */
#include "firmware/upgrade_entry.h"

namespace ksw {

bool isSwitchUploadCode(int32_t code) {
    // Code 38 (kUploadHttp) is not among these, so it never starts the switch pass.
    return code == kUploadFirmware || code == kUploadBios || code == kUploadFbBin || code == kUploadNova30;
}

int32_t resultForStatus(uint8_t status) {
    // The byte is read as signed, so 0xFE becomes -2, which maps to kUpFormatOrMemory. Note that
    // status -3 yields kUpTimeout (-4), not kUpNetwork (-3).
    switch (static_cast<int8_t>(status)) {
    case -2: return kUpFormatOrMemory;
    case -3: return kUpTimeout;
    case -4: return kUpFormat;
    case -6: return kUpNotSupported;
    case -7: return kUpDowngrade;
    default: return kUpTransmit;  // -1, -5 and every status without a code of its own
    }
}

std::string switchFailureText(int32_t result) {
    switch (result) {
    case kUpDowngrade: return "Not admit downgrade firmware v1.0";
    case kUpNotSupported: return "Not support this model";
    case kUpFormat: return "Firmware format error";
    case kUpTransmit: return "Transmit fail";
    case kUpTimeout: return "Timeout";
    case kUpNetwork: return "Network connection fail";
    case kUpFormatOrMemory: return "Firmware format error/Out of memory";
    case kUpNoWorker: return "Fail: no worker thread could be started";
    // Any result code not listed above, including kUpOk, reads as the bare "Fail".
    default: return "Fail";
    }
}

}  // namespace ksw
