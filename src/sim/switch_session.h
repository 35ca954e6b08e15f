#pragma once
// The switch side of one command connection: login state and the answer to every request,
// with its effect on the device. No sockets here (command_server.cpp feeds it); every call
// takes the device's lock for as long as it touches the device.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/frames.h"
#include "sim/device_state.h"

namespace ksw {

struct SimAnswer {
    enum class Shape {
        Fixed,     // a fixed-size answer
        Length16,  // a 3-byte head with a 16-bit big-endian length, then that many bytes
        Length32,  // the 16-bit length 0 and a 32-bit big-endian length, then that many bytes
    };
    Bytes bytes;
    Shape shape = Shape::Fixed;
};

class SwitchSession {
public:
    explicit SwitchSession(SimSharedDevice& device);

    // Bytes of a request up to where its own length is known (the code included); nothing
    // for a code the switch does not know.
    static std::optional<size_t> headLength(uint8_t code);
    // Bytes that follow that head: the block of CMD_PUT_BLOCK and the rest of
    // CMD_PUT_SMTP_PASSWORD (the file of CMD_IMPORT_FILE goes through importStart()).
    static size_t bodyLength(std::span<const uint8_t> head);

    // The answer to a whole request, or nothing when the switch drops the connection (an
    // unknown code, or a command before the login).
    std::optional<SimAnswer> answer(std::span<const uint8_t> request);

    // CMD_IMPORT_FILE: the first answer to the header (status 0: the file may follow), then
    // the final answer to the file (nothing: the switch never sends one).
    SimAnswer importStart(const ImportHeader& header);
    std::optional<SimAnswer> importFinish(const ImportHeader& header, std::vector<uint8_t> file);

    // Largest file the switch takes.
    static constexpr uint32_t kImportFileMax = 16 * 1024 * 1024;

    bool loggedIn() const { return loggedIn_; }

private:
    SimAnswer login(std::span<const uint8_t> request);
    SimAnswer challenge();
    SimAnswer setPassword(std::span<const uint8_t> request);
    SimAnswer putSmtpPassword(std::span<const uint8_t> request);
    SimAnswer getSmtpPassword();
    SimAnswer putBlock(std::span<const uint8_t> request);
    SimAnswer setNetwork(std::span<const uint8_t> request);
    SimAnswer serviceCommand(std::span<const uint8_t> request);
    static SimAnswer lengthPrefixed(uint8_t code, std::span<const uint8_t> data, bool wide);

    SimSharedDevice& device_;
    std::optional<Nonce> nonce_;
    bool loggedIn_ = false;
    std::string loginPassword_;  // the password this connection logged in with
};

}  // namespace ksw
