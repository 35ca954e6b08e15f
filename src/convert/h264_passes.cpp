// The passes over a raw H.264 recording. The first pass has nothing to read: such a file
// is video only.

#include <algorithm>
#include <vector>

#include "convert/h264_units.h"
#include "convert/recording_passes.h"

namespace ksw {

namespace {

std::vector<uint8_t> unitHead(InputFile& in, const H264Unit& unit) {
    const auto head = in.view(unit.begin, size_t(std::min<uint64_t>(unit.size(), kPrivateSeiSpan)));
    return {head.begin(), head.end()};
}

}  // namespace

// Picture size and first time stamp come from the first unit that carries the private SEI
// (normally the first unit of the file).
void readH264Start(InputFile& in, RecordingInfo& info) {
    H264UnitCutter cutter(in);
    H264Unit unit;
    while (cutter.next(unit)) {
        if (const auto sei = findPrivateSei(unitHead(in, unit))) {
            info.size = {sei->width, sei->height};
            info.firstTime = sei->seconds();
            return;
        }
    }
}

ChunkSummary writeH264Chunks(InputFile& in, AviWriter& avi, ProgressMeter& meter) {
    ChunkSummary summary;
    H264UnitCutter cutter(in);
    H264Unit unit;
    while (summary.outcome == PassOutcome::Done && cutter.next(unit)) {
        if (!avi.hasRoom(unit.size())) break;  // the file is finished with what it holds
        auto head = unitHead(in, unit);
        if (const auto sei = findPrivateSei(head)) {
            writeBackTimeStamp(head, *sei);
            summary.lastTime = sei->seconds();
            summary.haveLastTime = true;
        }
        const bool key = head.size() > 4 && head[4] == 0x67;  // the unit starts with an SPS
        if (!avi.beginChunk(false, uint32_t(unit.size()), key) || !avi.append(head))
            summary.outcome = PassOutcome::WriteError;
        else
            summary.outcome = avi.appendFrom(in, unit.begin + head.size(), unit.end);
        meter.at(unit.end);
    }
    if (summary.outcome == PassOutcome::Done && in.readFailed()) summary.outcome = PassOutcome::ReadError;
    return summary;
}

}  // namespace ksw
