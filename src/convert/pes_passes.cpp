// The three passes over a PES recording. Packets of other streams are skipped; a malformed
// video or audio packet (too short for the fields read from it) ends the pass, so every
// pass stops at the same place.

#include "convert/recording_passes.h"

namespace ksw {

RecordingInfo scanPes(InputFile& in, ProgressMeter& meter) {
    RecordingInfo info;
    PesReader reader(in);
    PesPacket packet;
    while (reader.next(packet)) {
        const PesStream stream = streamOf(packet.streamId);
        if (stream == PesStream::Other) continue;
        if (!wellFormed(packet, stream)) break;
        if (isVideo(stream)) {
            info.video = true;
            info.codec = codecOf(stream);  // the last video packet decides
        } else {
            info.audio = true;
        }
        meter.at(reader.position());
    }
    return info;
}

// The first video packet gives the picture size and the first time stamp. Audio packets
// carry no time stamp of their own, so an audio-only recording has none.
void readPesStart(InputFile& in, RecordingInfo& info) {
    PesReader reader(in);
    PesPacket packet;
    while (reader.next(packet)) {
        const PesStream stream = streamOf(packet.streamId);
        if (stream == PesStream::Other) continue;
        if (!wellFormed(packet, stream)) return;
        if (isVideo(stream)) {
            info.firstTime = timeStamp(packet);
            info.size = pictureSize(pictureSizeCode(packet));
            return;
        }
    }
}

namespace {

// MPEG-4 frames from the recorder carry a zero fourth byte on key frames; every JPEG is one.
bool isKeyFrame(PesStream stream, std::span<const uint8_t> data) {
    if (stream == PesStream::MjpegVideo) return true;
    return data.size() > 3 && data[3] == 0x00;
}

// Large payloads are copied file to file by the kernel; small ones are gathered in the
// output buffer, where that is cheaper than one more system call.
PassOutcome writeChunk(AviWriter& avi, InputFile& in, const PesPacket& packet, bool audio,
                       std::span<const uint8_t> data, bool key) {
    static constexpr size_t kCopyInKernel = 32 * 1024;
    if (!avi.beginChunk(audio, uint32_t(data.size()), key)) return PassOutcome::WriteError;
    if (data.size() < kCopyInKernel) return avi.append(data) ? PassOutcome::Done : PassOutcome::WriteError;
    const uint64_t from = packet.offset + uint64_t(data.data() - packet.bytes.data());
    return avi.appendFrom(in, from, from + data.size());
}

}  // namespace

ChunkSummary writePesChunks(InputFile& in, AviWriter& avi, const AviStreams& streams, ProgressMeter& meter,
                            uint64_t progressBase) {
    ChunkSummary summary;
    PesReader reader(in);
    PesPacket packet;
    while (reader.next(packet)) {
        const PesStream stream = streamOf(packet.streamId);
        const bool video = isVideo(stream);
        if (stream == PesStream::Other) continue;
        if (!wellFormed(packet, stream)) break;
        if (video ? !streams.video : !streams.audio) continue;
        const auto data = video ? videoPayload(packet) : audioPayload(packet);
        if (!avi.hasRoom(data.size())) break;  // the file is finished with what it holds
        const uint32_t time = video ? timeStamp(packet) : 0;
        summary.outcome = writeChunk(avi, in, packet, !video, data, video && isKeyFrame(stream, data));
        if (summary.outcome != PassOutcome::Done) return summary;
        if (video) {
            summary.lastTime = time;
            summary.haveLastTime = true;
        } else {
            summary.audioBytes += data.size();
        }
        meter.at(progressBase + reader.position());
    }
    if (in.readFailed()) summary.outcome = PassOutcome::ReadError;
    return summary;
}

}  // namespace ksw
