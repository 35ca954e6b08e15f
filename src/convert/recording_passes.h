#pragma once
// The converter's passes over the two kinds of recording. Internal to the converter.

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

// What the third pass wrote.
struct ChunkSummary {
    PassOutcome outcome = PassOutcome::Done;
    bool haveLastTime = false;
    uint32_t lastTime = 0;  // seconds, of the last video chunk that carried one
    uint64_t audioBytes = 0;
};

// Reports read progress at most every few megabytes.
class ProgressMeter {
public:
    ProgressMeter(std::function<void(uint64_t, uint64_t)> report, uint64_t total)
        : report_(std::move(report)), total_(total) {}
    void at(uint64_t done);
    void finished() { if (report_) report_(total_, total_); }

private:
    std::function<void(uint64_t, uint64_t)> report_;
    uint64_t total_;
    uint64_t next_ = 0;
};

RecordingInfo scanPes(InputFile& in, ProgressMeter& meter);
void readPesStart(InputFile& in, RecordingInfo& info);
ChunkSummary writePesChunks(InputFile& in, AviWriter& avi, const AviStreams& streams, ProgressMeter& meter,
                            uint64_t progressBase);

void readH264Start(InputFile& in, RecordingInfo& info);
ChunkSummary writeH264Chunks(InputFile& in, AviWriter& avi, ProgressMeter& meter, uint64_t progressBase);

}  // namespace ksw
