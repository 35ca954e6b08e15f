/*
 * Writes an AVI file in call order: create() writes the header block and notes where the movi
 * list's "movi" id sits; each chunk is then hasRoom(), beginChunk() and its payload through
 * appendFrom(), while index_ collects one entry per chunk. finish() pads, patches the movi size,
 * writes idx1, patches the header values and commits. A failure while writing the index or
 * patching discards the output.
 */
#include "convert/avi_writer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "common/bytes.h"

namespace ksw {

namespace {

constexpr uint32_t kKeyFrameFlag = 0x10;  // AVIIF_KEYFRAME
constexpr uint64_t kChunkHeader = 8;
constexpr uint64_t kIndexEntry = 16;
// RIFF and chunk sizes are 32-bit, so the whole file must stay within 4 GiB - 1.
constexpr uint64_t kMaxFile = std::numeric_limits<uint32_t>::max();

std::span<const uint8_t> asBytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

}  // namespace

bool AviWriter::create(const std::string& path, const AviStreams& streams) {
    discard();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;  // the rename could never replace it
    streams_ = streams;
    index_.clear();
    videoChunks_ = audioChunks_ = 0;
    if (!out_.create(path)) return false;
    const auto headers = buildAviHeaders(streams, patches_);
    // The "movi" fourcc is the last 4 bytes of the header block; idx1 offsets are counted from it.
    moviId_ = headers.size() - 4;
    return out_.write(headers);
}

bool AviWriter::hasRoom(uint64_t dataSize) const {
    const uint64_t chunks = index_.size() + 1;
    // The total holds the new chunk's header and data, up to 4 padding bytes, the idx1 header and
    // 16 bytes per index entry including the new one: at position 1000 with 100 data bytes and 9
    // entries, 1000+8+100+4+8+160 = 1280.
    const uint64_t end = out_.position() + kChunkHeader + dataSize + 4 + kChunkHeader + kIndexEntry * chunks;
    return chunks <= kMaxChunks && end <= kMaxFile;
}

std::string_view AviWriter::chunkId(bool audio) const {
    if (!audio) return "00dc";
    return streams_.video ? "01wb" : "00wb";  // audio is stream 1 behind video, else stream 0
}

bool AviWriter::beginChunk(bool audio, uint32_t size, bool keyFrame) {
    // The offset points at the chunk header, measured from the "movi" id; audio chunks are always
    // marked as key frames.
    index_.push_back({uint32_t(out_.position() - moviId_), size, audio, keyFrame || audio});
    (audio ? audioChunks_ : videoChunks_)++;
    std::array<uint8_t, 8> header{};
    const auto id = chunkId(audio);
    std::copy(id.begin(), id.end(), header.begin());
    putLe32(header, 4, size);
    return out_.write(header);
}

PassOutcome AviWriter::appendFrom(InputFile& in, uint64_t from, uint64_t end) {
    if (from > end || end > in.size()) return PassOutcome::ReadError;
    while (from < end) {
        const auto block = in.view(from, size_t(std::min<uint64_t>(end - from, InputFile::kWindow)));
        if (block.empty()) return PassOutcome::ReadError;
        if (!out_.write(block)) return PassOutcome::WriteError;
        from += block.size();
    }
    return PassOutcome::Done;
}

bool AviWriter::finish(const AviTiming& timing) {
    static constexpr std::array<uint8_t, 4> zeros{};
    // Always 1 to 4 bytes: the file ends on a 4-byte boundary after at least one zero byte.
    out_.write(std::span(zeros).first(4 - out_.position() % 4));
    // The movi size runs from the "movi" id through the padding, the 4 bytes of the size field
    // itself left out.
    out_.patchLe32(patches_.moviSize, uint32_t(out_.position() - patches_.moviSize - 4));
    if (!writeIndex() || !patchHeaders(timing)) {
        discard();
        return false;
    }
    return out_.commit();
}

bool AviWriter::writeIndex() {
    std::array<uint8_t, 8> header{'i', 'd', 'x', '1'};
    putLe32(header, 4, uint32_t(index_.size() * kIndexEntry));
    out_.write(header);
    std::vector<uint8_t> block;
    // Entries are flushed whenever the block's capacity, at least 4096 entries, is full, and after
    // the last entry.
    block.reserve(4096 * kIndexEntry);
    for (size_t i = 0; i < index_.size(); ++i) {
        const IndexEntry& e = index_[i];
        const size_t at = block.size();
        block.resize(at + kIndexEntry);
        const auto id = asBytes(chunkId(e.audio));
        std::copy(id.begin(), id.end(), block.begin() + at);
        putLe32(block, at + 4, e.keyFrame ? kKeyFrameFlag : 0);
        putLe32(block, at + 8, e.offset);
        putLe32(block, at + 12, e.size);
        if (block.size() == block.capacity() || i + 1 == index_.size()) {
            out_.write(block);
            block.clear();
        }
    }
    // Individual writes are not checked, so the outcome rests on out_.failed() after all of them.
    return !out_.failed();
}

bool AviWriter::patchHeaders(const AviTiming& timing) {
    // The RIFF size leaves out the 8 bytes of "RIFF" and its size field.
    out_.patchLe32(patches_.riffSize, uint32_t(out_.position() - 8));
    // An audio-only file counts its audio chunks as frames, matching the one-millisecond frames of
    // its main header.
    out_.patchLe32(patches_.totalFrames, streams_.video ? videoChunks_ : audioChunks_);
    if (streams_.audio) out_.patchLe32(patches_.audioLength, timing.audioLength);
    if (streams_.video) out_.patchLe32(patches_.videoRate, timing.videoRate);
    return !out_.failed();
}

void AviWriter::discard() { out_.discard(); }

}  // namespace ksw
