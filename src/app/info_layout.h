#pragma once
// Where the information view draws each cell of a record's information sheet, as positioned
// texts: the view paints the list, tests read it. Coordinates are pixels from the top-left
// corner of the drawing; y is the top of the text line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/info_sheet.h"

namespace ksw {

constexpr int kInfoColumnPitch = 105;
constexpr uint32_t kInfoBlack = 0x000000;  // 0xRRGGBB
constexpr uint32_t kInfoBlue = 0x0000FF;

struct InfoText {
    int x = 0;
    int y = 0;
    std::string text;
    uint32_t rgb = kInfoBlack;
    bool operator==(const InfoText&) const = default;
};

struct InfoLayout {
    std::vector<InfoText> texts;
    int width = 0;   // the widest line: the horizontal scroll range
    int height = 0;  // below the last line: the vertical scroll range
};

// The font's line height and the drawn width of a text in it.
struct TextMeasure {
    int lineHeight = 12;
    std::function<int(std::string_view)> width;
};

// Columns 105 pixels apart, one line height per line; a line is as wide as the right edge of
// its last cell. Empty cells are not drawn.
InfoLayout layoutInfo(const DeviceRecord& record, const TextMeasure& measure);

}  // namespace ksw
