#pragma once
// Helpers of the firmware tests: image files in a folder of the test's own, their SHA-256,
// and simulated switches on loopback that take uploads.

#include <openssl/evp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/upgrade_entry.h"
#include "protocol/protocol_test_support.h"

namespace ksw::fwtest {

using namespace prototest;

inline std::array<uint8_t, 32> sha256(const std::vector<uint8_t>& bytes) {
    std::array<uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

// Bytes that differ from block to block, so that a lost or repeated block shows.
inline std::vector<uint8_t> imageBytes(size_t size, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

// A folder of the test's own, removed with everything in it.
class ImageFolder {
public:
    ImageFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kswfw-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(path_.empty());
    }
    ~ImageFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::filesystem::path p = path_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A switch without a password on its own loopback address.
inline SimDeviceConfig flashSwitch(const char* bind) {
    SimDeviceConfig d = simSwitch(bind);
    d.adminPassword = "";
    d.flags = 0;
    return d;
}

// A video server (type 0x80, "Vexon" in its long answer's name) on its own loopback address.
inline SimDeviceConfig videoServer(const char* bind) {
    SimDeviceConfig d = flashSwitch(bind);
    d.modelId = 0x0080;
    d.modelName = "Vexon VS-100";
    d.protocol = 1;
    d.mac[5] = 0x02;
    return d;
}

}  // namespace ksw::fwtest
