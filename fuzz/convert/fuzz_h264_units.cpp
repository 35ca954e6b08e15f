// libFuzzer target: the H.264 unit cutter and the private SEI on arbitrary bytes. The input
// is given the SPS start that marks an H.264 recording.

#include <vector>

#include "convert/h264_units.h"
#include "fuzz_support.h"

using namespace ksw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file = {0, 0, 0, 1, 0x67};
    file.insert(file.end(), data, data + size);
    InputFile in;
    fuzz::check(in.open(fuzz::inputPath(file.data(), file.size())));
    fuzz::check(isH264Recording(in));
    H264UnitCutter cutter(in);
    H264Unit unit;
    uint64_t expectedBegin = 0;
    while (cutter.next(unit)) {
        fuzz::check(unit.begin == expectedBegin && unit.end > unit.begin && unit.end <= file.size());
        expectedBegin = unit.end;
        const auto view = in.view(unit.begin, size_t(std::min<uint64_t>(unit.size(), kPrivateSeiSpan)));
        std::vector<uint8_t> head(view.begin(), view.end());
        if (const auto sei = findPrivateSei(head)) {
            fuzz::check(sei->payloadAt + 21 <= head.size());
            writeBackTimeStamp(head, *sei);
        }
    }
    // The SEI search on its own, on the raw bytes as a unit head.
    std::vector<uint8_t> head(data, data + size);
    if (const auto sei = findPrivateSei(head)) writeBackTimeStamp(head, *sei);
    return 0;
}
