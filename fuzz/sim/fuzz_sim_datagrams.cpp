// libFuzzer target: the simulator's UDP side, the search requests and the information query,
// on arbitrary datagrams. An answer it gives is one the program's own parsers accept.

#include <cstdint>

#include "common/bytes.h"
#include "discovery/info_query.h"
#include "discovery/search_protocol.h"
#include "fuzz_support.h"
#include "sim/discovery_responder.h"
#include "sim/info_responder.h"
#include "sim/sim_devices.h"

using namespace ksw;
using ksw::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader in(data, size);
    const SimDeviceConfig device = fuzz::simDevice(in.byte());
    const auto datagram = in.rest();
    constexpr uint32_t kWorkstation = 0x0100000A;  // 10.0.0.1

    if (isDiscoveryRequest(datagram)) {
        if (auto answer = discoveryAnswer(device, datagram, kWorkstation)) {
            check(answer->size() == kShortAnswerLength || answer->size() == kLongAnswerLength);
            check(parseDiscoveryAnswer(*answer, getLe16(datagram, 4), kWorkstation, device.ip).has_value());
        }
    }
    InfoResponder responder;
    if (auto answer = responder.answer(device, datagram)) {
        check(isInfoRequest(datagram));
        DeviceRecord record = discoveredRecord(device, kWorkstation);
        check(applyInfoAnswer(record, *answer, getLe16(datagram, 4)));
    }
    return 0;
}
