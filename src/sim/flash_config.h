#pragma once
// The flash side of a simulated switch: which firmware uploads it takes and how it answers
// them (configuration), and what it received (state, for tests).

#include <array>
#include <cstdint>
#include <vector>

namespace ksw {

enum class FlashFault {
    None,
    SilentAfterRequest,  // never answers the upload request
    StallData,           // stops reading after stallAfter bytes of the image
    WrongCode,           // the first answer's byte 0 is not the upload code
    CloseWithoutAnswer,  // closes the connection after writing flash instead of answering
};

struct SimFlashConfig {
    // Upload codes the model takes; any other is refused in the first answer (0xFA for the
    // firmware code 13, status 0 for the others).
    std::vector<int> codes = {13, 37, 39, 42};
    int writeMs = 200;     // how long writing the flash takes before the final answer
    int firstStatus = -1;  // a status for the first answer instead of the accepting one; -1: accept
    int finalStatus = 1;   // the final answer's status (1: success)
    FlashFault fault = FlashFault::None;
    uint32_t stallAfter = 1024;  // StallData: image bytes read before the switch stops reading
};

// What the switch received, for tests.
struct SimFlashState {
    uint64_t requests = 0;     // upload requests seen
    int lastCode = -1;         // upload code of the last request
    uint32_t announcedSize = 0;
    uint64_t bytesReceived = 0;  // image bytes of the last upload that arrived
    bool checksumSent = false;   // FB.bin: a checksum followed the image
    uint32_t checksum = 0;       // the checksum it carried
    bool checksumOk = false;     // and whether it matched the image (partial word zero-padded)
    // Of the last image received whole (and, for FB.bin, with a matching checksum).
    uint64_t images = 0;
    uint32_t imageSize = 0;
    std::array<uint8_t, 32> sha256{};
};

}  // namespace ksw
