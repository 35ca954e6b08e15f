#pragma once
// What holds for every record a search or an information answer made, whatever the device
// sent: its texts end inside their fields, and the information sheet holds it.

#include <cstring>
#include <string>

#include "discovery/device_record.h"
#include "discovery/info_sheet.h"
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
    const InfoSheet sheet = infoSheetOf(r);
    for (const InfoCell& cell : sheet.cells) {
        check(cell.line >= 0 && cell.line < sheet.lines && cell.column >= 0);
        check(cell.text.find('\0') == std::string::npos);
    }
}

}  // namespace ksw::fuzz
