#pragma once
// Reading back the converter's AVI files: our own walk over the RIFF structure (byte
// offsets as written), and ffprobe/ffmpeg as the independent judges.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_files.h"

namespace ksw::test {

// Header positions of the values the converter sets late (see the header golden test).
inline constexpr size_t kMainFlagsAt = 44;
inline constexpr size_t kTotalFramesAt = 48;
inline constexpr size_t kStreamCountAt = 56;
inline constexpr size_t kVideoRateAt = 132;
inline size_t audioLengthAt(bool withVideo) { return withVideo ? 264 : 140; }

struct AviChunk {
    std::string id;
    uint32_t offset = 0;  // chunk header position minus the position of "movi"
    Bytes data;
};

struct AviIndexEntry {
    std::string id;
    uint32_t flags = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct AviFile {
    Bytes bytes;
    size_t moviId = 0;  // position of "movi"
    std::vector<AviChunk> chunks;
    std::vector<AviIndexEntry> index;

    uint32_t le32(size_t at) const;
    uint16_t le16(size_t at) const;
    std::string fourcc(size_t at) const;
    std::vector<Bytes> chunkData(const std::string& id) const;
};

// Walks RIFF, hdrl, movi (chunk after chunk, no padding) and idx1; test assertions report
// any structure that does not add up, and an index that does not match the chunks.
AviFile readAvi(const std::string& path);

// ffprobe -show_streams -count_packets, as JSON. ffprobe must succeed and, unless the
// contents are known to be damaged, complain about nothing.
nlohmann::json probeStreams(const std::string& path, bool damagedContents = false);
// One line per stream found by ffprobe, e.g. "video mjpeg MJPG 320x240 30/1 45 packets"
// or "audio pcm_mulaw 8000 Hz 1 ch 45 packets".
std::vector<std::string> streamSummary(const std::string& path);
// Decodes every stream with ffmpeg, failing on the first error; the log is empty on success.
bool decodesCleanly(const std::string& path, std::string& log);
// Sizes and MD5 sums of the packets ffmpeg demuxes from one stream ("v" or "a"), as
// "size,md5" strings; compare with packetMd5s(chunks).
std::vector<std::string> demuxedPackets(const std::string& path, const std::string& stream);
std::vector<std::string> packetMd5s(const std::vector<Bytes>& chunks);

}  // namespace ksw::test
