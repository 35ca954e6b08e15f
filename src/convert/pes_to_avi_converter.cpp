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

enum class StreamChoice { Chosen, VideoMissing, AudioMissing };

// Applies the mode to the streams of a recording.
StreamChoice chooseStreams(bool wantVideo, bool wantAudio, const RecordingInfo& info, AviStreams& streams) {
    if (wantVideo && !wantAudio && !info.video) return StreamChoice::VideoMissing;
    if (wantAudio && !wantVideo && !info.audio) return StreamChoice::AudioMissing;
    streams.video = wantVideo && info.video;
    streams.audio = wantAudio && info.audio;
    streams.codec = info.codec;
    return StreamChoice::Chosen;
}

void warnMissing(StreamChoice choice) {
    notifier().notify({MessageIcon::Warning, "Warning",
                       choice == StreamChoice::VideoMissing ? "No video data. Couldn't convert the file!"
                                                            : "No audio data. Couldn't convert the file!"});
}

bool sameLayout(const AviStreams& a, const AviStreams& b) {
    return a.video == b.video && a.audio == b.audio && (!a.video || a.codec == b.codec);
}

uint32_t clampTo32(uint64_t v) { return uint32_t(std::min<uint64_t>(v, UINT32_MAX)); }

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

void ProgressMeter::nextPass() {
    base_ += fileSize_;
    total_ = std::max(total_, base_ + fileSize_);
    next_ = 0;
}

void ProgressMeter::at(uint64_t pos) {
    static constexpr uint64_t kStep = 4 << 20;
    if (!report_ || pos < next_) return;
    report_(base_ + pos, total_);
    next_ = pos + kStep;
}

std::string aviPathFor(const std::string& inputPath) {
    return std::filesystem::path(inputPath).replace_extension(".avi").string();
}

struct PesToAviConverter::PassResult {
    ConvertStatus status = ConvertStatus::Converted;
    bool writeAgain = false;
    RecordingInfo wholeFile;  // with writeAgain: the streams the whole file holds

    static PassResult finished(ConvertStatus status) { return {status, false, {}}; }
    static PassResult again(const RecordingInfo& wholeFile) { return {ConvertStatus::Converted, true, wholeFile}; }
};

PesToAviConverter::PesToAviConverter() : err_(&std::cerr) {}

void PesToAviConverter::setMode(ConvertMode mode) {
    wantVideo_ = mode != ConvertMode::Audio;
    wantAudio_ = mode != ConvertMode::Video;
}

// A PES recording's streams decide the AVI's layout before its first chunk. Rather than read
// the whole file once only to find them, they are guessed from its start; the chunk pass
// sees every packet, and in the rare case that the file holds more than the guess, it is
// written once more with what the whole file holds.
ConvertResult PesToAviConverter::convert(const std::string& inputPath) {
    ConvertResult result;
    result.outputPath = aviPathFor(inputPath);
    InputFile in;
    if (!in.open(inputPath)) {
        notifier().notify({MessageIcon::Information, "info", "Couldn't open the file!"});
        result.status = ConvertStatus::InputError;
        result.inputError = in.openError();
        return result;
    }
    const bool h264 = isH264Recording(in);
    ProgressMeter meter(progress_, in.size());
    RecordingInfo info;
    if (h264) {
        info.video = true;  // an H.264 recording is video only
        info.codec = VideoCodec::H264;
    } else {
        ProgressMeter quiet({}, in.size());
        info = scanPes(in, kStreamLookAhead, quiet);
    }
    PassResult pass = convertPass(in, h264, info, h264 ? Known::WholeFile : Known::FileStart, meter, result);
    if (pass.writeAgain) {
        // The whole file holds streams its start did not show: written again with those.
        meter.nextPass();
        pass = convertPass(in, h264, pass.wholeFile, Known::WholeFile, meter, result);
    }
    result.status = pass.status;
    return result;
}

PesToAviConverter::PassResult PesToAviConverter::convertPass(InputFile& in, bool h264, RecordingInfo info, Known known,
                                                             ProgressMeter& meter, ConvertResult& result) {
    AviStreams streams;
    StreamChoice choice = chooseStreams(wantVideo_, wantAudio_, info, streams);
    if (known == Known::FileStart && (choice != StreamChoice::Chosen || (!streams.video && !streams.audio))) {
        // Only the whole file can tell that a stream is missing.
        meter.planPasses(2);
        info = scanPes(in, UINT64_MAX, meter);
        meter.nextPass();
        known = Known::WholeFile;
        choice = chooseStreams(wantVideo_, wantAudio_, info, streams);
    }
    if (choice != StreamChoice::Chosen) {
        warnMissing(choice);
        return PassResult::finished(ConvertStatus::NoMatchingStream);
    }
    if (!streams.video && !streams.audio) return PassResult::finished(ConvertStatus::NoStreams);
    h264 ? readH264Start(in, info) : readPesStart(in, info);
    streams.width = info.size.width;
    streams.height = info.size.height;
    return writeAvi(in, h264, info, streams, known, meter, result);
}

PesToAviConverter::PassResult PesToAviConverter::writeAvi(InputFile& in, bool h264, const RecordingInfo& info,
                                                          const AviStreams& streams, Known known, ProgressMeter& meter,
                                                          ConvertResult& result) {
    const std::string& outputPath = result.outputPath;
    AviWriter avi;
    // An input already named .avi would be overwritten by its own conversion.
    if (outputPath == in.path() || !avi.create(outputPath, streams)) {
        *err_ << formatString("error: file create error %s\n", outputPath.c_str());
        return PassResult::finished(ConvertStatus::OutputError);
    }
    const ChunkSummary chunks = h264 ? writeH264Chunks(in, avi, meter) : writePesChunks(in, avi, streams, meter);
    result.videoChunks = avi.videoChunks();
    result.audioChunks = avi.audioChunks();
    if (chunks.outcome == PassOutcome::ReadError) {
        *err_ << formatString("error: file read error %s\n", in.path().c_str());
        return PassResult::finished(ConvertStatus::InputError);  // the writer removes the unfinished file
    }
    AviStreams wanted;
    if (known == Known::FileStart && chunks.outcome == PassOutcome::Done &&
        (chooseStreams(wantVideo_, wantAudio_, chunks.seen, wanted) != StreamChoice::Chosen ||
         !sameLayout(wanted, streams)))
        return PassResult::again(chunks.seen);  // the writer removes the file
    if (chunks.outcome == PassOutcome::WriteError || !avi.finish(timingOf(streams, info, chunks, avi.videoChunks()))) {
        *err_ << formatString("error: file write error %s\n", outputPath.c_str());
        return PassResult::finished(ConvertStatus::OutputError);
    }
    meter.finished();
    return PassResult::finished(ConvertStatus::Converted);
}

}  // namespace ksw
