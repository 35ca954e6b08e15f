#pragma once
// Writes one AVI file: the headers, the movi chunks with their index, and the end patches.
// The file is written under a temporary name beside the target and renamed when finished,
// so a conversion that fails never leaves a half-written AVI (or a damaged earlier one).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "convert/avi_headers.h"
#include "convert/input_file.h"
#include "convert/output_file.h"

namespace ksw {

enum class PassOutcome { Done, ReadError, WriteError };

struct AviTiming {
    uint32_t videoRate = kVideoRate;  // frames per second of the video stream
    uint32_t audioLength = 0;         // samples of the audio stream
};

class AviWriter {
public:
    // Chunks per file, video and audio together: eight hours at 30 frames a second.
    static constexpr uint32_t kMaxChunks = 864000;

    AviWriter() = default;
    ~AviWriter() { discard(); }
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates the file and writes the headers; false when it cannot be created.
    bool create(const std::string& path, const AviStreams& streams);
    // Whether one more chunk of this size fits: the chunk limit, and the 32-bit RIFF sizes
    // with the padding and the index still to come.
    bool hasRoom(uint64_t dataSize) const;
    // Starts a chunk; its `size` bytes follow through append().
    bool beginChunk(bool audio, uint32_t size, bool keyFrame);
    bool append(std::span<const uint8_t> data) { return out_.write(data); }
    // Appends bytes [from, end) of the input, any length, window by window.
    PassOutcome appendFrom(InputFile& in, uint64_t from, uint64_t end);
    // Pads, writes the index, patches the headers and puts the file in place.
    bool finish(const AviTiming& timing);
    // Removes the unfinished file.
    void discard();

    uint32_t videoChunks() const { return videoChunks_; }
    uint32_t audioChunks() const { return audioChunks_; }

private:
    struct IndexEntry {
        uint32_t offset;
        uint32_t size;
        bool audio;
        bool keyFrame;
    };

    bool writeIndex();
    bool patchHeaders(const AviTiming& timing);
    std::string_view chunkId(bool audio) const;

    OutputFile out_;
    AviStreams streams_;
    AviPatchPositions patches_;
    uint64_t moviId_ = 0;  // position of "movi"; index offsets count from it
    std::vector<IndexEntry> index_;
    uint32_t videoChunks_ = 0;
    uint32_t audioChunks_ = 0;
};

}  // namespace ksw
