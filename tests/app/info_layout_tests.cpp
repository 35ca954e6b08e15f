// What the information view draws: positions and texts from a fixed text measure (7 pixels a
// character, lines of 14), and the view's own font and scroll range.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QScrollBar>

#include "app/info_layout.h"
#include "app/ksw_info_view.h"
#include "app_test_support.h"

namespace ksw {
namespace {

// Every expected y below is a whole number of these 14-pixel lines, so a row's position reads as
// its line number times kLine.
constexpr int kLine = 14;

// With 7 pixels a character, an expected width is just the character count times 7: "ab" measures
// 14, and the 17-character MAC address measures 119.
TextMeasure fixedMeasure() {
    TextMeasure m;
    m.lineHeight = kLine;
    m.width = [](std::string_view text) { return static_cast<int>(text.size()) * 7; };
    return m;
}

// Setting protocol to 1 is what the first test relies on to have the record's information text
// laid out as TAB-separated columns rather than as labelled rows.
DeviceRecord extended(const std::string& text) {
    DeviceRecord r = test::makeRecord(0x3508, "192.0.2.30", 0x30);
    r.protocol = 1;
    setFieldText(r.infoText, text);
    return r;
}

TEST(InfoLayout, InformationTextAsATable) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<InfoText> texts;
        int width, height;
    };
    // The second column starts at 105 in every case, and a second TAB moves to 210, twice that.
    // The width is the right edge of the widest piece, so "gh" at 105 gives 105 + 2 * 7 = 119.
    // Only lines closed by an LF count, which is why the text without any LF gives no texts and a
    // zero size.
    const Case cases[] = {
        {"two lines of two columns", "ab\tcd\nef\tgh\n",
         {{0, 0, "ab"}, {105, 0, "cd"}, {0, kLine, "ef"}, {105, kLine, "gh"}}, 105 + 14, 2 * kLine},
        {"no final LF: the unfinished line is not drawn", "ab\tcd\nef\tgh", {{0, 0, "ab"}, {105, 0, "cd"}}, 119, kLine},
        {"two TABs leave an empty column", "a\t\tb\n", {{0, 0, "a"}, {210, 0, "b"}}, 217, kLine},
        {"no LF at all", "a\tb", {}, 0, 0},
        {"empty text", "", {}, 0, 0},
        {"a piece longer than 255 characters is drawn whole", std::string(300, 'x') + "\n",
         {{0, 0, std::string(300, 'x')}}, 2100, kLine},
    };
    for (const Case& c : cases) {
        // Each case goes through the same fixed measure, so the numbers depend on the layout alone
        // and not on a font.
        const InfoLayout layout = layoutInfo(extended(c.text), fixedMeasure());
        EXPECT_EQ(layout.texts, c.texts) << c.what;
        EXPECT_EQ(layout.width, c.width) << c.what;
        EXPECT_EQ(layout.height, c.height) << c.what;
    }
}

// Without the extended protocol the record is drawn as eight label/value rows, with labels at x 0
// and values at x 105.
TEST(InfoLayout, LabelledRowsAndFirmwareVersion) {
    DeviceRecord r = test::makeRecord(0x3508, "192.0.2.30", 0x30, "press");
    // The gateway is stored so that its lowest byte is printed first: 0xC0, 0xA8, 0x02, 0x01 read
    // as 192.168.2.1.
    r.gateway = 0x0102A8C0;  // 192.168.2.1
    r.serialNo = 42;
    const InfoLayout layout = layoutInfo(r, fixedMeasure());
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"Model", "KSW-508"},         {"Name", "press"},           {"IP Address", "192.0.2.30"},
        {"Netmask", "255.255.255.0"}, {"Gateway", "192.168.2.1"},  {"MAC Address", "02:4B:53:00:00:30"},
        {"Serial No", "00042"},       {"Firmware Ver.", "1.2.3"},
    };
    ASSERT_EQ(layout.texts.size(), 2 * rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const int y = static_cast<int>(i) * kLine;
        EXPECT_EQ(layout.texts[2 * i], (InfoText{0, y, rows[i].first}));
        EXPECT_EQ(layout.texts[2 * i + 1], (InfoText{105, y, rows[i].second}));
    }
    EXPECT_EQ(layout.width, 105 + 17 * 7);  // the MAC address is the widest value
    EXPECT_EQ(layout.height, 8 * kLine);

    // The last text is the firmware row's value, and both versions are expected to show only two
    // parts, "1.2".
    for (uint32_t version : {0x01020000u, 0x01023000u}) {
        r.firmwareVersion = version;
        EXPECT_EQ(layoutInfo(r, fixedMeasure()).texts.back().text, "1.2") << std::hex << version;
    }
}

TEST(InfoLayout, Ksw726ModulesInSlotsZeroAndSeven) {
    DeviceRecord r = test::makeRecord(0x0726, "192.0.2.31", 0x31, "core");
    test::fitModule(r, 0, "KSW-M4TX", "4 x 10/100BASE-TX");
    test::fitModule(r, 7, "KSW-MG2", "Gigabit uplink");
    r.modulePresent[3] = 2;  // only a 1 means fitted
    const InfoLayout layout = layoutInfo(r, fixedMeasure());
    const std::vector<InfoText> modules(layout.texts.begin() + 16, layout.texts.end());
    const int top = 8 * kLine;
    const std::vector<InfoText> expected = {
        {0, top, std::string(46, '-')},
        {0, top + kLine, "Module Information", kInfoBlue},
        {0, top + 2 * kLine, "Module"},       {105, top + 2 * kLine, "KSW-M4TX"},
        {0, top + 3 * kLine, "Port"},         {105, top + 3 * kLine, "1-1,1-2,1-3,1-4"},
        {0, top + 4 * kLine, "Description"},  {105, top + 4 * kLine, "4 x 10/100BASE-TX"},
        {0, top + 6 * kLine, "Module"},       {105, top + 6 * kLine, "KSW-MG2"},
        {0, top + 7 * kLine, "Port"},         {105, top + 7 * kLine, "G-2"},
        {0, top + 8 * kLine, "Description"},  {105, top + 8 * kLine, "Gigabit uplink"},
    };
    EXPECT_EQ(modules, expected);
    // Separator, heading, two blocks of three rows and one empty line each: 2 + 4 + 4 = 10 lines
    // below top.
    EXPECT_EQ(layout.height, top + 10 * kLine);  // each block ends with an empty line
    EXPECT_EQ(layout.width, 46 * 7);  // the separator is the widest line
    // Slots below 6 list four ports numbered from slot + 1 (slot 5 gives 6-1 to 6-4), while slots
    // 6 and 7 give G-1 and G-2.
    EXPECT_EQ(modulePortText(5), "6-1,6-2,6-3,6-4");
    EXPECT_EQ(modulePortText(6), "G-1");
}

// The text is 15 finished lines, one piece each, which makes 15 texts. The 150-character first
// line overflows a 200-pixel view, so a horizontal range must appear.
TEST(KswInfoView, DrawsInAMonospacedTwelvePixelFontAndKeepsTheRangeWithoutARecord) {
    DeviceTable table;
    DeviceRecord wide = extended(std::string(150, 'w') + "\n" + "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\n");
    table.append(wide);
    KswInfoView view(table);
    view.resize(200, 100);
    view.show();
    EXPECT_EQ(QFontInfo(view.infoFont()).pixelSize(), 12);
    EXPECT_TRUE(QFontInfo(view.infoFont()).fixedPitch());
    EXPECT_TRUE(view.currentLayout().texts.empty());

    view.showRecord(0);
    const InfoLayout layout = view.currentLayout();
    ASSERT_EQ(layout.texts.size(), 15u);
    // The view measures with its real font and not the fixed measure, so the line height comes
    // from the font's metrics.
    const int line = QFontMetrics(view.infoFont()).height();
    EXPECT_EQ(layout.texts[1].y, line);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    const int verticalRange = view.verticalScrollBar()->maximum();
    EXPECT_GT(verticalRange, 0);
    EXPECT_EQ(view.verticalScrollBar()->singleStep(), line);
    EXPECT_EQ(view.verticalScrollBar()->pageStep(), 5 * line);

    // Showing no record empties the layout but leaves the scroll range as it was.
    view.showRecord(-1);
    EXPECT_TRUE(view.currentLayout().texts.empty());
    EXPECT_EQ(view.verticalScrollBar()->maximum(), verticalRange);
}

}  // namespace
}  // namespace ksw
