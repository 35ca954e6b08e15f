#pragma once
// What the information view draws for one record, as positioned texts: the view paints the
// list, tests read it. Coordinates are pixels from the top-left corner of the drawing; y is
// the top of the text line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/device_record.h"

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

// The layout of a record. An extended-protocol switch shows its own information text as a
// table (TAB ends a column, LF a line; an unfinished last line is not shown); every other
// device shows labelled values, and a KSW-726 also its module slots.
InfoLayout layoutInfo(const DeviceRecord& record, const TextMeasure& measure);

// The port text of a KSW-726 module slot (0-7).
std::string modulePortText(int slot);

}  // namespace ksw
