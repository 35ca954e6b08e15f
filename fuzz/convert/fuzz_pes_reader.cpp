// libFuzzer target: the PES packet reader and the packet fields on arbitrary bytes.

#include "convert/pes_reader.h"
#include "fuzz_support.h"

using namespace ksw;

// Byte 0 of the input is taken as the first packet's content, not as a choice: the whole input
// goes to the reader as the recording.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputFile in;
    fuzz::check(in.open(fuzz::inputPath(data, size)));
    PesReader reader(in);
    PesPacket packet;
    uint64_t last = 0;
    unsigned sum = 0;
    // The first packet may sit at any offset, zero included; after it each offset must rise
    // strictly, so the reader cannot stall on one spot.
    for (bool first = true; reader.next(packet); first = false) {
        fuzz::check(first || packet.offset > last);
        fuzz::check(packet.bytes.size() <= PesReader::kMaxPacket);
        fuzz::check(packet.offset + packet.bytes.size() <= size);
        last = packet.offset;
        const PesStream stream = streamOf(packet.streamId);
        // Only packets that wellFormed accepts for their stream reach the field readers below.
        if (!wellFormed(packet, stream)) continue;
        if (isVideo(stream)) {
            // Everything read is added into sum so that the reads have a use.
            sum += timeStamp(packet) + pictureSizeCode(packet) + pictureSize(pictureSizeCode(packet)).width;
            for (uint8_t b : videoPayload(packet)) sum += b;
        } else if (stream == PesStream::Audio) {
            for (uint8_t b : audioPayload(packet)) sum += b;
        }
    }
    // Both branches return 0; comparing sum is what keeps it used.
    return sum == 0xFFFFFFFF ? 0 : 0;  // keeps the reads
}
