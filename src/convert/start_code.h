#pragma once
// Start-code search shared by the PES reader and the H.264 unit cutter: a run of zero bytes,
// a 0x01 byte and a tag byte. Two zero bytes in a row are rare inside coded pictures (H.264
// escapes them, JPEG never has them), so the search looks for zero pairs sixteen bytes at a
// time and checks the few it finds; it reads the file window by window.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/input_file.h"

namespace ksw {

struct StartCode {
    uint64_t pos = 0;  // position of the first zero byte
    uint8_t tag = 0;   // the byte after 0x01
};

// Index of the first i in [from, n - 1) with b[i] == b[i + 1] == 0, or n.
size_t findZeroPair(const uint8_t* b, size_t from, size_t n);

// First start code at or after `from` with `zeros` leading zero bytes (2 or 3) and a tag
// accepted by tagOk, or nothing before the end of the file.
template <typename TagPredicate>
std::optional<StartCode> findStartCode(InputFile& in, uint64_t from, size_t zeros, TagPredicate tagOk) {
    const size_t length = zeros + 2;
    uint64_t at = from;
    for (;;) {
        const auto window = in.view(at, InputFile::kWindow);
        const uint8_t* b = window.data();
        const size_t n = window.size();
        if (n < length) return std::nullopt;
        // Codes starting at [0, n - length] lie wholly in the window.
        for (size_t i = findZeroPair(b, 0, n - length + 2); i + length <= n; i = findZeroPair(b, i + 1, n - length + 2)) {
            bool code = b[i + zeros] == 1 && tagOk(b[i + zeros + 1]);
            for (size_t z = 2; z < zeros && code; ++z) code = b[i + z] == 0;
            if (code) return StartCode{at + i, b[i + zeros + 1]};
        }
        if (at + n >= in.size()) return std::nullopt;
        at += n - (length - 1);  // overlap, so a code cut by the window's end is found next
    }
}

}  // namespace ksw
