/*
 * Reads AVI files back for tests and compares them with what ffprobe and ffmpeg report. readAvi
 * walks the RIFF header, the hdrl list, each chunk of the movi list and the idx1 entries, reports
 * any layout mismatch as a test failure and still returns what it parsed. Chunk and index offsets
 * are counted from the position of the "movi" fourcc, so the two can be compared field by field.
 * packetMd5s and demuxedPackets produce the same "size,md5" strings, one from the chunks read here
 * and one from ffmpeg's demuxer, so a test can compare the packets written with those the demuxer
 * reads.
 */
#include "avi_check.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/bytes.h"
#include "common/md5.h"

namespace ksw::test {

// Reads past the end give a fixed filler instead of touching bytes beyond the buffer; the size and
// fourcc checks then see a mismatch.
uint32_t AviFile::le32(size_t at) const { return at + 4 <= bytes.size() ? getLe32(bytes, at) : 0xDEADBEEF; }
uint16_t AviFile::le16(size_t at) const { return at + 2 <= bytes.size() ? getLe16(bytes, at) : 0xDEAD; }
std::string AviFile::fourcc(size_t at) const {
    return at + 4 <= bytes.size() ? std::string(bytes.begin() + long(at), bytes.begin() + long(at + 4)) : "????";
}

// Returns the data of every chunk with that id, in file order.
std::vector<Bytes> AviFile::chunkData(const std::string& id) const {
    std::vector<Bytes> out;
    for (const auto& c : chunks)
        if (c.id == id) out.push_back(c.data);
    return out;
}

AviFile readAvi(const std::string& path) {
    AviFile avi;
    avi.bytes = readFile(path);
    const auto& b = avi.bytes;
    EXPECT_EQ(avi.fourcc(0), "RIFF");
    EXPECT_EQ(avi.le32(4), b.size() - 8) << "RIFF size";
    EXPECT_EQ(avi.fourcc(8), "AVI ");
    EXPECT_EQ(avi.fourcc(12), "LIST");
    // hdrl starts at 12 and its size at 16 counts from 20, so the next list begins at 20 plus that
    // size; a size of 256 puts movi at 276.
    const size_t movi = 20 + avi.le32(16);  // the movi list follows hdrl
    EXPECT_EQ(avi.fourcc(movi), "LIST");
    avi.moviId = movi + 8;
    EXPECT_EQ(avi.fourcc(avi.moviId), "movi");
    // The list size counts from the "movi" fourcc, so adding it to moviId gives the first byte
    // after the list, where idx1 must start.
    const size_t moviEnd = avi.moviId + avi.le32(movi + 4);
    // At least the 8-byte idx1 header must fit after the list.
    if (moviEnd + 8 > b.size()) {
        ADD_FAILURE() << "movi list runs past the end";
        return avi;
    }
    // Each chunk is an 8-byte header (fourcc, size) followed by its data; the walk stops at a
    // chunk whose data would run past the list end.
    for (size_t at = avi.moviId + 4; at + 8 <= moviEnd;) {
        const uint32_t size = avi.le32(at + 4);
        if (at + 8 + size > moviEnd) break;
        // The offset is taken from moviId, the base the idx1 entries use.
        avi.chunks.push_back({avi.fourcc(at), uint32_t(at - avi.moviId),
                              Bytes(b.begin() + long(at + 8), b.begin() + long(at + 8 + size))});
        at += 8 + size;
    }
    EXPECT_EQ(avi.fourcc(moviEnd), "idx1");
    const uint32_t indexSize = avi.le32(moviEnd + 4);
    EXPECT_EQ(moviEnd + 8 + indexSize, b.size()) << "idx1 ends the file";
    // Each idx1 entry is 16 bytes: a fourcc followed by three 32-bit words, the last two being the
    // offset and size compared below.
    for (size_t at = moviEnd + 8; at + 16 <= b.size(); at += 16)
        avi.index.push_back({avi.fourcc(at), avi.le32(at + 4), avi.le32(at + 8), avi.le32(at + 12)});
    EXPECT_EQ(avi.index.size(), avi.chunks.size());
    for (size_t i = 0; i < std::min(avi.index.size(), avi.chunks.size()); ++i) {
        const auto& e = avi.index[i];
        const auto& c = avi.chunks[i];
        // Entries must match chunks one to one, in the same order.
        EXPECT_TRUE(e.id == c.id && e.offset == c.offset && e.size == c.data.size()) << "index entry " << i;
    }
    return avi;
}

// ffprobe's error log must stay empty unless the caller expects damaged contents. The JSON is
// parsed with exceptions off, so bad output yields a discarded value instead of throwing.
nlohmann::json probeStreams(const std::string& path, bool damagedContents) {
    std::string out;
    std::string log;
    const int status = runCommand("ffprobe -v error -count_packets -show_streams -of json " + quoted(path), &out, &log);
    EXPECT_TRUE(damagedContents || log.empty()) << log;
    EXPECT_EQ(status, 0) << out;
    return nlohmann::json::parse(out, nullptr, false);
}

std::vector<std::string> streamSummary(const std::string& path) {
    std::vector<std::string> lines;
    const auto probe = probeStreams(path);
    // A failed probe or parse leaves no "streams" member, giving an empty summary.
    if (!probe.contains("streams")) {
        return lines;
    }
    for (const auto& s : probe["streams"]) {
        const std::string type = s.value("codec_type", "?");
        // One line per stream: type, codec name, then tag, size and frame rate for video or sample
        // rate and channels otherwise, then the packet count ffprobe read.
        std::string line = type + " " + s.value("codec_name", "?") + " ";
        if (type == "video")
            line += s.value("codec_tag_string", "?") + " " + std::to_string(s.value("width", 0)) + "x" +
                    std::to_string(s.value("height", 0)) + " " + s.value("r_frame_rate", "?");
        else
            line += s.value("sample_rate", "?") + " Hz " + std::to_string(s.value("channels", 0)) + " ch";
        lines.push_back(line + " " + s.value("nb_read_packets", "?") + " packets");
    }
    return lines;
}

bool decodesCleanly(const std::string& path, std::string& log) {
    // -xerror stops on the first decode error and "-f null -" decodes without writing output;
    // success needs both a zero status and an empty log.
    return runCommand("ffmpeg -nostdin -v error -xerror -i " + quoted(path) + " -f null -", &log) == 0 && log.empty();
}

std::vector<std::string> demuxedPackets(const std::string& path, const std::string& stream) {
    std::string out;
    std::string log;
    // framemd5 with "-c copy" hashes each packet as stored, without decoding it.
    runCommand("ffmpeg -nostdin -v error -i " + quoted(path) + " -map 0:" + stream + " -c copy -f framemd5 -", &out,
               &log);
    std::vector<std::string> packets;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        // stream, dts, pts, duration, size, md5
        std::vector<std::string> fields;
        std::istringstream row(line);
        // Leading blanks are stripped from each comma-separated field.
        for (std::string f; std::getline(row, f, ',');) fields.push_back(f.substr(f.find_first_not_of(' ')));
        // Only six-field packet lines count, and only the size and md5 fields are kept.
        if (fields.size() == 6) packets.push_back(fields[4] + "," + fields[5]);
    }
    return packets;
}

std::vector<std::string> packetMd5s(const std::vector<Bytes>& chunks) {
    std::vector<std::string> sums;
    for (const auto& c : chunks) {
        std::string hex;
        for (uint8_t v : md5(c)) {
            static const char* digits = "0123456789abcdef";
            hex += digits[v >> 4];
            hex += digits[v & 15];
        }
        // Same "size,md5" form as demuxedPackets, with the hash in lowercase hex, so the lists
        // compare directly.
        sums.push_back(std::to_string(c.size()) + "," + hex);
    }
    return sums;
}

}  // namespace ksw::test
