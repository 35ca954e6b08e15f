/*
 * Encodes and decodes base64 through OpenSSL's EVP block functions. The output is sized from the
 * input length first and then trimmed to the count that OpenSSL reports.
 */
#include "common/base64.h"

#include <openssl/evp.h>

namespace ksw {

std::string base64Encode(std::span<const uint8_t> data) {
    // Four characters for each started group of three bytes: 5 bytes give 4 * ((5 + 2) / 3) = 8
    // characters, padding included.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    if (!data.empty()) {
        int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                      static_cast<int>(data.size()));
        out.resize(static_cast<size_t>(written));
    }
    return out;
}

std::string base64Encode(std::string_view text) {
    return base64Encode(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out(text.size() / 4 * 3);
    if (text.empty()) return out;
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes; drop them.
    size_t padding = 0;
    // An 8-character text ending in "==" decodes to 6 bytes here, 2 of them padding, so 4 remain.
    if (text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    out.resize(static_cast<size_t>(written) - padding);
    return out;
}

}  // namespace ksw
