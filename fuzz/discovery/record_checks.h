#pragma once
// What holds for every record a search or an information answer made, whatever the device
// sent: its texts end inside their fields, and the information view lays it out.

#include <cstring>
#include <string>

#include "discovery/device_record.h"
#include "discovery/info_layout.h"
#include "fuzz_support.h"

namespace ksw::fuzz {

template <size_t N>
void checkField(const char (&field)[N]) {
    const std::string text = fieldText(field);
    check(text.size() <= N && text.find('\0') == std::string::npos);
}

inline void checkRecord(const DeviceRecord& r) {
    checkField(r.modelName);
    checkField(r.serverName);
    checkField(r.password);
    checkField(r.location);
    checkField(r.infoText);
    checkField(r.exportText);
    for (int slot = 0; slot < 8; ++slot) {
        checkField(r.moduleName[slot]);
        checkField(r.moduleDesc[slot]);
    }
    (void)firmwareText(r.firmwareVersion);
    (void)isVideoServerByName(r);
    TextMeasure measure;
    measure.width = [](std::string_view text) { return static_cast<int>(text.size()) * 7; };
    const InfoLayout layout = layoutInfo(r, measure);
    for (const InfoText& t : layout.texts) {
        check(t.x >= 0 && t.y >= 0 && t.y < layout.height + measure.lineHeight);
        check(t.text.find('\0') == std::string::npos);
    }
}

}  // namespace ksw::fuzz
