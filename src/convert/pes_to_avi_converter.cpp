#include "convert/pes_to_avi_converter.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "common/format.h"
#include "convert/h264_units.h"
#include "convert/recording_passes.h"
#include "platform/notifier.h"

namespace ksw {

namespace {

void warn(const char* text) { notifier().notify({MessageIcon::Warning, "Warning", text}); }

uint32_t clampTo32(uint64_t v) { return uint32_t(std::min<uint64_t>(v, UINT32_MAX)); }

// Applies the mode to what the first pass found. False when the chosen stream is missing.
bool chooseStreams(bool wantVideo, bool wantAudio, const RecordingInfo& info, AviStreams& streams) {
    if (wantVideo && !wantAudio && !info.video) {
        warn("No video data. Couldn't convert the file!");
        return false;
    }
    if (wantAudio && !wantVideo && !info.audio) {
        warn("No audio data. Couldn't convert the file!");
        return false;
    }
    streams.video = wantVideo && info.video;
    streams.audio = wantAudio && info.audio;
    streams.codec = info.codec;
    return true;
}

// The time stamps are whole seconds; a recording that shows no time passing (or time going
// backwards) counts as one second long.
AviTiming timingOf(const AviStreams& streams, const RecordingInfo& info, const ChunkSummary& chunks,
                   uint32_t videoChunks) {
    const bool timed = chunks.haveLastTime && chunks.lastTime > info.firstTime;
    const uint32_t duration = timed ? chunks.lastTime - info.firstTime : 1;
    AviTiming timing;
    // A rate of 0 would make the stream unplayable, so a sparse recording plays at 1.
    timing.videoRate = std::clamp<uint32_t>(videoChunks / duration, 1, kVideoRate);
    // Without video there are no time stamps: the audio is as long as its samples.
    timing.audioLength = streams.video ? clampTo32(uint64_t(duration) * kAudioRate) : clampTo32(chunks.audioBytes);
    return timing;
}

}  // namespace

void ProgressMeter::at(uint64_t done) {
    static constexpr uint64_t kStep = 4 << 20;
    if (!report_ || done < next_) return;
    report_(done, total_);
    next_ = done + kStep;
}

std::string aviPathFor(const std::string& inputPath) {
    return std::filesystem::path(inputPath).replace_extension(".avi").string();
}

PesToAviConverter::PesToAviConverter() : err_(&std::cerr) {}

void PesToAviConverter::setMode(ConvertMode mode) {
    wantVideo_ = mode != ConvertMode::Audio;
    wantAudio_ = mode != ConvertMode::Video;
}

ConvertResult PesToAviConverter::convert(const std::string& inputPath) {
    ConvertResult result;
    result.outputPath = aviPathFor(inputPath);
    InputFile in;
    if (!in.open(inputPath)) {
        notifier().notify({MessageIcon::Information, "info", "Couldn't open the file!"});
        result.status = ConvertStatus::InputError;
        return result;
    }
    const bool h264 = isH264Recording(in);
    ProgressMeter meter(progress_, (h264 ? 1 : 2) * in.size());
    RecordingInfo info;
    if (h264) {
        info.video = true;  // an H.264 recording is video only
        info.codec = VideoCodec::H264;
    } else {
        info = scanPes(in, meter);
    }
    AviStreams streams;
    if (!chooseStreams(wantVideo_, wantAudio_, info, streams)) {
        result.status = ConvertStatus::NoMatchingStream;
    } else if (!streams.video && !streams.audio) {
        result.status = ConvertStatus::NoStreams;
    } else {
        h264 ? readH264Start(in, info) : readPesStart(in, info);
        streams.width = info.size.width;
        streams.height = info.size.height;
        result.status = writeAvi(in, h264, info, streams, meter, result);
    }
    return result;
}

ConvertStatus PesToAviConverter::writeAvi(InputFile& in, bool h264, const RecordingInfo& info,
                                          const AviStreams& streams, ProgressMeter& meter, ConvertResult& result) {
    const std::string& outputPath = result.outputPath;
    AviWriter avi;
    // An input already named .avi would be overwritten by its own conversion.
    if (outputPath == in.path() || !avi.create(outputPath, streams)) {
        *err_ << formatString("error: file create error %s\n", outputPath.c_str());
        return ConvertStatus::OutputError;
    }
    const uint64_t base = h264 ? 0 : in.size();
    const ChunkSummary chunks =
        h264 ? writeH264Chunks(in, avi, meter, base) : writePesChunks(in, avi, streams, meter, base);
    result.videoChunks = avi.videoChunks();
    result.audioChunks = avi.audioChunks();
    if (chunks.outcome == PassOutcome::ReadError) {
        *err_ << formatString("error: file read error %s\n", in.path().c_str());
        return ConvertStatus::InputError;  // the writer removes the unfinished file
    }
    if (chunks.outcome == PassOutcome::WriteError || !avi.finish(timingOf(streams, info, chunks, avi.videoChunks()))) {
        *err_ << formatString("error: file write error %s\n", outputPath.c_str());
        return ConvertStatus::OutputError;
    }
    meter.finished();
    return ConvertStatus::Converted;
}

}  // namespace ksw
