/*
 * Converts a record into positioned texts for the information view. LayoutBuilder keeps the top y
 * of the current line and advances it by the font's line height at each newLine. It grows the
 * layout width to the rightmost measured value, and finish stores the final y as the height.
 * layoutInfo shows the device's own TAB/LF text for extended-protocol records; for every other
 * record it shows fixed labelled values, followed by module slots for a KSW-726.
 */
#include "discovery/info_layout.h"

#include <algorithm>

#include "common/format.h"
#include "common/net_text.h"

namespace ksw {

namespace {

constexpr const char* kSeparator = "----------------------------------------------";

class LayoutBuilder {
public:
    explicit LayoutBuilder(const TextMeasure& measure) : measure_(measure) {}

    // Empty texts are skipped, so an empty value adds no entry, but its line still advances.
    void text(int x, std::string_view text, uint32_t rgb = kInfoBlack) {
        if (!text.empty()) layout_.texts.push_back({x, y_, std::string(text), rgb});
    }
    void widen(int right) { layout_.width = std::max(layout_.width, right); }
    void newLine() { y_ += measure_.lineHeight; }
    // Without a measuring function every width is 0, so the layout width stays 0 while positions
    // and height are still computed.
    int width(std::string_view text) const { return measure_.width ? measure_.width(text) : 0; }
    int y() const { return y_; }

    // The label sits at x 0 and the value one pitch (105) to the right. Only the value's right
    // edge widens the layout; the label's width is not counted.
    void labelled(const char* label, const std::string& value) {
        text(0, label);
        text(kInfoColumnPitch, value);
        widen(kInfoColumnPitch + width(value));
        newLine();
    }

    InfoLayout finish() {
        layout_.height = y_;
        return std::move(layout_);
    }

private:
    const TextMeasure& measure_;
    InfoLayout layout_;
    int y_ = 0;
};

// The device's own text: pieces of any length are drawn whole (the text is at most 1023
// characters, so no piece can outgrow it). Only complete lines are shown.
void layoutInfoText(LayoutBuilder& out, std::string_view text) {
    // Cutting at the last LF drops an unfinished trailing line, and text with no LF produces
    // nothing.
    const size_t lastLf = text.rfind('\n');
    if (lastLf == std::string_view::npos) return;
    text = text.substr(0, lastLf + 1);
    int x = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Example: "A\tB\nC\n" puts "A" at x 0 and "B" at x 105 on the first line, then "C" at x 0
        // one line height lower, for a height of two lines.
        if (text[i] != '\t' && text[i] != '\n') continue;
        const std::string_view piece = text.substr(start, i - start);
        out.text(x, piece);
        if (text[i] == '\t') {
            x += kInfoColumnPitch;
        } else {
            // Only the last piece of each line widens the layout, measured from that piece's own
            // column x.
            out.widen(x + out.width(piece));
            out.newLine();
            x = 0;
        }
        start = i + 1;
    }
}

void layoutModules(LayoutBuilder& out, const DeviceRecord& record) {
    out.text(0, kSeparator);
    out.widen(out.width(kSeparator));
    out.newLine();
    const char* title = "Module Information";
    out.text(0, title, kInfoBlue);
    out.widen(out.width(title));
    out.newLine();
    for (int slot = 0; slot < 8; ++slot) {
        // Only slots whose presence byte is exactly 1 are shown. Each one takes three labelled
        // lines plus a blank line.
        if (record.modulePresent[slot] != 1) continue;
        out.labelled("Module", fieldText(record.moduleName[slot], sizeof record.moduleName[slot]));
        out.labelled("Port", modulePortText(slot));
        out.labelled("Description", fieldText(record.moduleDesc[slot], sizeof record.moduleDesc[slot]));
        out.newLine();
    }
}

}  // namespace

std::string modulePortText(int slot) {
    // Slots 6 and 7 are named G-1 and G-2; any other slot n lists four ports, for example slot 0
    // gives "1-1,1-2,1-3,1-4".
    if (slot == 6) return "G-1";
    if (slot == 7) return "G-2";
    const int n = slot + 1;
    return formatString("%d-%d,%d-%d,%d-%d,%d-%d", n, 1, n, 2, n, 3, n, 4);
}

InfoLayout layoutInfo(const DeviceRecord& record, const TextMeasure& measure) {
    LayoutBuilder out(measure);
    // Extended-protocol records show only their info text, without the labelled values or the
    // modules.
    if (record.protocol == 1) {
        layoutInfoText(out, fieldText(record.infoText));
        return out.finish();
    }
    out.labelled("Model", fieldText(record.modelName));
    out.labelled("Name", fieldText(record.serverName));
    out.labelled("IP Address", formatIp(record.ipAddr));
    out.labelled("Netmask", formatIp(record.netmask));
    out.labelled("Gateway", formatIp(record.gateway));
    out.labelled("MAC Address", formatMac(record.mac));
    // %05d pads the serial to five digits, so 42 shows as "00042".
    out.labelled("Serial No", formatString("%05d", record.serialNo));
    out.labelled("Firmware Ver.", firmwareText(record.firmwareVersion));
    if (isKsw726(record.modelId)) layoutModules(out, record);
    return out.finish();
}

}  // namespace ksw
