// libFuzzer target: the answer to the broadcast search. The first byte chooses whether the
// search's sequence number and interface address are taken from the datagram itself, so that
// most inputs get past the checks that an answer belongs to this search; every record made
// is then rendered as the information view shows it.

#include <cstdint>

#include "common/bytes.h"
#include "discovery/record_checks.h"
#include "discovery/search_protocol.h"

using namespace ksw;
using ksw::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader in(data, size);
    const bool matching = (in.byte() & 1) != 0;
    const auto datagram = in.rest();
    uint16_t sequence = 0x1234;
    uint32_t interfaceAddr = 0x0100000A;  // 10.0.0.1
    const uint32_t sourceAddr = 0x0200000A;
    if (matching && datagram.size() >= 18) {
        sequence = getLe16(datagram, 4);
        interfaceAddr = getNetAddr(datagram, 14);
    }
    const auto record = parseDiscoveryAnswer(datagram, sequence, interfaceAddr, sourceAddr);
    if (!record) return 0;
    check(datagram.size() == kShortAnswerLength || datagram.size() == kLongAnswerLength);
    check(record->ipAddr == sourceAddr && record->interfaceAddr == interfaceAddr);
    check(record->protocol == (datagram.size() == kLongAnswerLength ? 1 : 0));
    fuzz::checkRecord(*record);
    return 0;
}
