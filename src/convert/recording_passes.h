#pragma once
// The converter's passes over the two kinds of recording. Internal to the converter.

#include <algorithm>
#include <cstdint>
#include <functional>

#include "convert/avi_writer.h"
#include "convert/input_file.h"
#include "convert/pes_reader.h"

namespace ksw {

// What the first two passes learn about a recording.
struct RecordingInfo {
    bool video = false;
    bool audio = false;
    VideoCodec codec = VideoCodec::Mjpeg;
    PictureSize size;
    uint32_t firstTime = 0;  // seconds
};

// What the chunk pass wrote.
struct ChunkSummary {
    PassOutcome outcome = PassOutcome::Done;
    bool haveLastTime = false;
    uint32_t lastTime = 0;  // seconds, of the last video chunk that carried one
    uint64_t audioBytes = 0;
    RecordingInfo seen;  // the streams of the whole file (PES only; size and time left unset)
};

// Reports read progress at most every few megabytes, over one or more passes through a file.
class ProgressMeter {
public:
    ProgressMeter(std::function<void(uint64_t, uint64_t)> report, uint64_t fileSize)
        : report_(std::move(report)), fileSize_(fileSize), total_(fileSize) {}
    // The file will be read `passes` times in all.
    void planPasses(uint64_t passes) { total_ = std::max(total_, passes * fileSize_); }
    // The next pass starts; its positions count after the earlier passes.
    void nextPass();
    // Position `pos` of the file reached in the current pass.
    void at(uint64_t pos);
    void finished() { if (report_) report_(total_, total_); }

private:
    std::function<void(uint64_t, uint64_t)> report_;
    uint64_t fileSize_;
    uint64_t total_;
    uint64_t base_ = 0;
    uint64_t next_ = 0;
};

// The streams of a PES recording, from packets starting before `limit`.
RecordingInfo scanPes(InputFile& in, uint64_t limit, ProgressMeter& meter);
void readPesStart(InputFile& in, RecordingInfo& info);
// Writes the chosen streams' chunks and notes every stream of the file in summary.seen.
ChunkSummary writePesChunks(InputFile& in, AviWriter& avi, const AviStreams& streams, ProgressMeter& meter);

void readH264Start(InputFile& in, RecordingInfo& info);
ChunkSummary writeH264Chunks(InputFile& in, AviWriter& avi, ProgressMeter& meter);

}  // namespace ksw
