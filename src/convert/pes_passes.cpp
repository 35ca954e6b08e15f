// The passes over a PES recording. Packets of other streams are skipped; a malformed video
// or audio packet (too short for the fields read from it) ends the pass, so every pass
// stops at the same place.

#include "convert/recording_passes.h"

namespace ksw {

namespace {

void noteStream(RecordingInfo& info, PesStream stream) {
    if (isVideo(stream)) {
        info.video = true;
        info.codec = codecOf(stream);  // the last video packet decides
    } else {
        info.audio = true;
    }
}

}  // namespace

RecordingInfo scanPes(InputFile& in, uint64_t limit, ProgressMeter& meter) {
    RecordingInfo info;
    PesReader reader(in);
    PesPacket packet;
    while (reader.next(packet) && packet.offset < limit) {
        const PesStream stream = streamOf(packet.streamId);
        if (stream == PesStream::Other) continue;
        if (!wellFormed(packet, stream)) break;
        noteStream(info, stream);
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

}  // namespace

ChunkSummary writePesChunks(InputFile& in, AviWriter& avi, const AviStreams& streams, ProgressMeter& meter) {
    ChunkSummary summary;
    PesReader reader(in);
    PesPacket packet;
    bool full = false;
    while (reader.next(packet)) {
        const PesStream stream = streamOf(packet.streamId);
        const bool video = isVideo(stream);
        if (stream == PesStream::Other) continue;
        if (!wellFormed(packet, stream)) break;
        noteStream(summary.seen, stream);
        meter.at(reader.position());
        if (full || (video ? !streams.video : !streams.audio)) continue;
        const auto data = video ? videoPayload(packet) : audioPayload(packet);
        // A full file is finished with what it holds; the rest is read only for its streams.
        full = !avi.hasRoom(data.size());
        if (full) continue;
        const uint32_t time = video ? timeStamp(packet) : 0;
        if (!avi.beginChunk(!video, uint32_t(data.size()), video && isKeyFrame(stream, data)) || !avi.append(data)) {
            summary.outcome = PassOutcome::WriteError;
            return summary;
        }
        if (video) {
            summary.lastTime = time;
            summary.haveLastTime = true;
        } else {
            summary.audioBytes += data.size();
        }
    }
    if (in.readFailed()) summary.outcome = PassOutcome::ReadError;
    return summary;
}

}  // namespace ksw
