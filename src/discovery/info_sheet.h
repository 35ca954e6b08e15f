#pragma once
// What the information view shows of one record, as lines of cells: the desktop program lays
// them out in pixels (app/info_layout.h), kswcfg prints them on a character grid.

#include <string>
#include <vector>

#include "discovery/device_record.h"

namespace ksw {

struct InfoCell {
    int line = 0;
    int column = 0;       // 0 the label or first column; each TAB of the device's text moves one on
    std::string text;     // may be empty: an empty value still ends its line
    bool title = false;   // the "Module Information" title, drawn in blue
    bool endsLine = false;  // the last cell of its line, which decides how wide the line is
    bool operator==(const InfoCell&) const = default;
};

struct InfoSheet {
    std::vector<InfoCell> cells;
    int lines = 0;  // blank lines included
};

// An extended-protocol switch shows its own information text as a table (TAB ends a column,
// LF a line; an unfinished last line is not shown); every other device shows labelled values,
// and a KSW-726 also its module slots.
InfoSheet infoSheetOf(const DeviceRecord& record);

// The port text of a KSW-726 module slot (0-7).
std::string modulePortText(int slot);

}  // namespace ksw
