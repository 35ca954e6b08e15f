/*
 * Computes MD5 digests in one call through OpenSSL's EVP_Digest; the text overload hashes the
 * string's bytes as given.
 */
#include "common/md5.h"

#include <openssl/evp.h>

namespace ksw {

Md5Digest md5(std::span<const uint8_t> data) {
    Md5Digest digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

Md5Digest md5(std::string_view text) {
    return md5(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace ksw
