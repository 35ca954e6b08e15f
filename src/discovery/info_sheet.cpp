/*
 * Converts a record into a grid of cells addressed by line and column, with no pixel positions.
 * SheetBuilder stamps each cell with the current line count, which newLine advances. Labelled
 * values use columns 0 and 1, and the device's own info text gets one column per TAB. The content
 * choice is the same as in the pixel layout: extended-protocol records show only their text,
 * others show labelled values, plus module slots for a KSW-726.
 */
#include "discovery/info_sheet.h"

#include "common/format.h"
#include "common/net_text.h"

namespace ksw {

namespace {

constexpr const char* kSeparator = "----------------------------------------------";

class SheetBuilder {
public:
    void cell(int column, std::string_view text, bool endsLine, bool title = false) {
        // Empty texts are kept here, so every line keeps the cell that ends it.
        sheet_.cells.push_back({sheet_.lines, column, std::string(text), title, endsLine});
    }
    void newLine() { ++sheet_.lines; }
    void labelled(const char* label, const std::string& value) {
        cell(0, label, false);
        cell(1, value, true);
        newLine();
    }
    InfoSheet finish() { return std::move(sheet_); }

private:
    InfoSheet sheet_;
};

// The device's own text: pieces of any length are kept whole (the text is at most 1023
// characters, so no piece can outgrow it). Only complete lines are shown.
void infoTextCells(SheetBuilder& out, std::string_view text) {
    // Cutting at the last LF drops an unfinished trailing line, and text with no LF gives an empty
    // sheet.
    const size_t lastLf = text.rfind('\n');
    if (lastLf == std::string_view::npos) return;
    text = text.substr(0, lastLf + 1);
    int column = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\t' && text[i] != '\n') continue;
        const bool endsLine = text[i] == '\n';
        out.cell(column, text.substr(start, i - start), endsLine);
        if (endsLine) {
            out.newLine();
            column = 0;
        } else {
            ++column;
        }
        start = i + 1;
    }
}

void moduleCells(SheetBuilder& out, const DeviceRecord& record) {
    out.cell(0, kSeparator, true);
    out.newLine();
    // This is the only cell built with title set.
    out.cell(0, "Module Information", true, true);
    out.newLine();
    // Each present slot adds three labelled lines and one blank line without cells; the blank line
    // still counts in lines.
    for (int slot = 0; slot < 8; ++slot) {
        if (record.modulePresent[slot] != 1) continue;
        out.labelled("Module", fieldText(record.moduleName[slot], sizeof record.moduleName[slot]));
        out.labelled("Port", modulePortText(slot));
        out.labelled("Description", fieldText(record.moduleDesc[slot], sizeof record.moduleDesc[slot]));
        out.newLine();
    }
}

}  // namespace

std::string modulePortText(int slot) {
    if (slot == 6) return "G-1";
    if (slot == 7) return "G-2";
    const int n = slot + 1;
    return formatString("%d-%d,%d-%d,%d-%d,%d-%d", n, 1, n, 2, n, 3, n, 4);
}

InfoSheet infoSheetOf(const DeviceRecord& record) {
    SheetBuilder out;
    if (record.protocol == 1) {
        infoTextCells(out, fieldText(record.infoText));
        return out.finish();
    }
    out.labelled("Model", fieldText(record.modelName));
    out.labelled("Name", fieldText(record.serverName));
    out.labelled("IP Address", formatIp(record.ipAddr));
    out.labelled("Netmask", formatIp(record.netmask));
    out.labelled("Gateway", formatIp(record.gateway));
    out.labelled("MAC Address", formatMac(record.mac));
    out.labelled("Serial No", formatString("%05d", record.serialNo));
    out.labelled("Firmware Ver.", firmwareText(record.firmwareVersion));
    if (isKsw726(record.modelId)) moduleCells(out, record);
    return out.finish();
}

}  // namespace ksw
