// libFuzzer target: the answer to the information query (86, 98, 178 and the KSW-726's 1186
// bytes), applied to the record a search makes of a simulated device. The first byte chooses
// the device (short-answer switch, long-answer switch, KSW-726, LX6008) and whether the
// answer is shaped as one to this query. A refused answer leaves the record as it was; an
// accepted one leaves a record the information view can lay out.

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/bytes.h"
#include "discovery/info_query.h"
#include "discovery/record_checks.h"
#include "discovery/search_protocol.h"
#include "sim/discovery_responder.h"

using namespace ksw;
using ksw::fuzz::check;

namespace {

constexpr uint32_t kInterface = 0x0100000A;  // 10.0.0.1
constexpr uint32_t kDevice = 0x1400000A;     // 10.0.0.20

// The record the search makes of a device: its answer to a real request, parsed.
DeviceRecord searchedRecord(uint16_t modelId, int protocol) {
    SimDeviceConfig config;
    config.modelId = modelId;
    config.serialNo = 0x2345;
    config.mac = {0x02, 0x4B, 0x53, 0x00, 0x00, 0x20};
    config.ip = kDevice;
    config.protocol = protocol;
    config.flags = 1;
    const DiscoveryRequests requests = buildDiscoveryRequests({}, 7);
    for (const auto* request : {&requests.identify, &requests.hello}) {
        const auto answer = discoveryAnswer(config, *request, kInterface);
        if (!answer) continue;
        if (auto record = parseDiscoveryAnswer(*answer, 7, kInterface, kDevice)) return *record;
    }
    std::abort();  // the simulated device must answer one of the two
}

const DeviceRecord& device(uint8_t choice) {
    static const DeviceRecord records[] = {searchedRecord(0x0508, 0), searchedRecord(0x3508, 1),
                                           searchedRecord(0x0726, 0), searchedRecord(0x6008, 0)};
    return records[choice % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader in(data, size);
    const uint8_t choice = in.byte();
    std::vector<uint8_t> answer(in.rest().begin(), in.rest().end());
    constexpr uint16_t kSequence = 0x4242;
    if ((choice & 0x40) == 0) {
        // Shaped as an answer to this query, in one of the four lengths, so that every run
        // reaches the fields; the other half of the inputs go in as they are.
        static constexpr size_t kLengths[] = {kInfoAnswerCommon, kInfoAnswerExtended, kInfoAnswerWithLocation,
                                              kInfoAnswerWithModules};
        answer.resize(kLengths[(choice >> 2) & 3]);
        answer[0] = 0x81;
        answer[1] = 0;
        putLe16(answer, 4, kSequence);
    }
    const DeviceRecord& before = device(choice);
    DeviceRecord record;
    std::memcpy(&record, &before, sizeof record);  // padding included, for the comparison below
    if (!applyInfoAnswer(record, answer, kSequence)) {
        check(std::memcmp(&record, &before, sizeof record) == 0);
        return 0;
    }
    check(answer.size() == kInfoAnswerCommon || answer.size() == kInfoAnswerExtended ||
          answer.size() == kInfoAnswerWithLocation || answer.size() == kInfoAnswerWithModules);
    check(std::memcmp(record.mac, before.mac, sizeof record.mac) == 0 && record.modelId == before.modelId);
    fuzz::checkRecord(record);
    return 0;
}
