#include "app/info_layout.h"

#include <algorithm>

namespace ksw {

InfoLayout layoutInfo(const DeviceRecord& record, const TextMeasure& measure) {
    const InfoSheet sheet = infoSheetOf(record);
    InfoLayout layout;
    for (const InfoCell& cell : sheet.cells) {
        const int x = cell.column * kInfoColumnPitch;
        const int y = cell.line * measure.lineHeight;
        if (!cell.text.empty()) layout.texts.push_back({x, y, cell.text, cell.title ? kInfoBlue : kInfoBlack});
        if (cell.endsLine) layout.width = std::max(layout.width, x + (measure.width ? measure.width(cell.text) : 0));
    }
    layout.height = sheet.lines * measure.lineHeight;
    return layout;
}

}  // namespace ksw
