#pragma once
// Firmware upload to a switch over the command channel:
//   request   upload code, image size (32-bit little-endian)
//   answer    code, status (0 accepts code 13, 1 accepts the others)
//   data      the image in blocks of at most 1024 bytes, each sent once the socket is writable
//   checksum  FB.bin only: 32-bit little-endian sum of the image's words
//   answer    code, status 1 -- or silence, or a closed connection: a switch that restarts
//             into its new image may never answer
// The time-outs are ChannelTimeouts' firmwareStartMs (first answer, each writable wait),
// uploadStallMs (no progress) and firmwareFinalMs (final answer).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "firmware/upgrade_entry.h"
#include "protocol/channel.h"
#include "protocol/device_context.h"

namespace ksw {

// The FB.bin checksum: the image taken as consecutive unsigned 32-bit little-endian words,
// summed with wrap-around. An image whose length is not a multiple of 4 ends with a partial
// word; it counts as if padded with zero bytes to a whole word.
class WordChecksum {
public:
    void add(std::span<const uint8_t> bytes);
    uint32_t value() const;

private:
    uint32_t sum_ = 0;
    uint8_t partial_[4] = {};
    size_t partialBytes_ = 0;
};

// Uploads the entry's image over a channel that is open and logged in; returns the result
// code and writes the entry's state (Transmitting, then Saving), progress and image size. An
// image that cannot be opened or is too large sets the entry's imageError and returns -10.
int32_t Upload(CommandChannel& channel, UpgradeEntry& entry);

// The operator's message for an image that cannot be sent (an errno value as imageError holds).
std::string imageProblemText(int32_t error);
// Opens the image as an upload would: the message when it cannot be sent, else nothing.
std::optional<std::string> checkImage(const std::filesystem::path& path);

// The worker of one switch entry: opens the connection (port 4000), logs in as "admin" with
// the record's password, uploads, closes, and leaves the entry in state Done or Failed
// (-6 when the session could not be opened or authenticated).
void runSwitchUpload(UpgradeEntry& entry, const ChannelTimeouts& timeouts);

}  // namespace ksw
