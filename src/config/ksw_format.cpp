/*
 * Supplies what the KSW export and import code shares: a writer for banner and legend comments
 * through a ConfigWriter, lookups between stored indexes and the time-zone and rate name lists,
 * the fibre-port model tests, and readers that turn a block's items into numbers, text, in-use
 * VLAN entries and MAC records. numberItem and textItem go through the row's getItem and start
 * from 0 or an empty string, so an item getItem leaves unset reads as that default. The table
 * readers build on them: they scan every entry index and keep only the entries that pass a use
 * test. joinNumbers and splitList are plain string conversions.
 */
#include "config/ksw_format.h"

#include <array>

#include "config/ksw_items.h"

namespace ksw {
namespace {

// A name's position in this list is its stored time-zone index, so the order must not change; the
// declared size makes a longer list fail to compile, while a shorter one would leave empty names
// at the end.
constexpr std::array<std::string_view, kTimeZones> kTimeZoneNames = {
    "(GMT-12:00)Eniwetok, Kwajalein",
    "(GMT-11:00)Midway Island, Samoa",
    "(GMT-10:00)Hawaii",
    "(GMT-09:00)Alaska",
    "(GMT-08:00)Pacific Time (US & Canada); Tijuana",
    "(GMT-07:00)Arizona",
    "(GMT-07:00)Mountain Time (US & Canada)",
    "(GMT-06:00)Central Time (US & Canada)",
    "(GMT-06:00)Mexico City, Tegucigalpa",
    "(GMT-06:00)Saskatchewan",
    "(GMT-05:00)Bogota, Lima, Quito",
    "(GMT-05:00)Eastern Time (US & Canada)",
    "(GMT-05:00)Indiana (East)",
    "(GMT-04:00)Atlantic Time (Canada)",
    "(GMT-04:00)Caracas, La Paz",
    "(GMT-04:00)Santiago",
    "(GMT-03:30)Newfoundland",
    "(GMT-03:00)Brasilia",
    "(GMT-03:00)Buenos Aires, Georgetown",
    "(GMT-02:00)Mid-Atlantic",
    "(GMT-01:00)Azores, Cape Verde Is.",
    "(GMT)Casablanca, Monrovia",
    "(GMT)Greenwich Mean Time: Dublin, Edinburgh, Lisbon, London",
    "(GMT+01:00)Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
    "(GMT+01:00)Belgrade, Bratislava, Budapest, Ljubljana, Prague",
    "(GMT+01:00)Brussels, Copenhagen, Madrid, Paris, Vilnius",
    "(GMT+01:00)Sarajevo, Skopje, Sofija, Warsaw, Zagreb",
    "(GMT+02:00)Athens, Istanbul, Minsk",
    "(GMT+02:00)Bucharest",
    "(GMT+02:00)Cairo",
    "(GMT+02:00)Harare, Pretoria",
    "(GMT+02:00)Helsinki, Riga, Tallinn",
    "(GMT+02:00)Jerusalem",
    "(GMT+03:00)Baghdad, Kuwait, Riyadh",
    "(GMT+03:00)Moscow, St. Petersburg, Volgograd",
    "(GMT+03:00)Mairobi",
    "(GMT+03:30)Tehran",
    "(GMT+04:00)Abu Dhabi, Muscat",
    "(GMT+04:00)Baku, Tbilisi",
    "(GMT+04:30)Kabul",
    "(GMT+05:00)Ekaterinburg",
    "(GMT+05:00)Islamabad, Karachi, Tashkent",
    "(GMT+05:30)Bombay, Calcutta, Madras, New Delhi",
    "(GMT+06:00)Astana, Almaty, Dhaka",
    "(GMT+06:00)Colombo",
    "(GMT+07:00)Bangkok, Hanoi, Jakarta",
    "(GMT+08:00)Beijing, Chongqing, Hong Kong, Urumqi",
    "(GMT+08:00)Perth",
    "(GMT+08:00)Singapore",
    "(GMT+08:00)Taipei",
    "(GMT+09:00)Osaka, Sapporo, Tokyo",
    "(GMT+09:00)Seoul",
    "(GMT+09:00)Yakutsk",
    "(GMT+09:30)Adelaide",
    "(GMT+09:30)Darwin",
    "(GMT+10:00)Brisbane",
    "(GMT+10:00)Canberra, Melbourne, Sydney",
    "(GMT+10:00)Guam, Port Moresby",
    "(GMT+10:00)Hobart",
    "(GMT+10:00)Vladivostok",
    "(GMT+11:00)Magadan, Solomon Is., New Caledonia",
    "(GMT+12:00)Auckland, Wllington",
    "(GMT+12:00)Fiji, Kamchatka, Marshall Is.",
};

// The index into this list is the stored rate value; the first kKswRates (8) names are the KSW
// rows' values and the last three belong only to the KSW-726, which is why rateIndex takes a
// count.
constexpr std::array<std::string_view, kKsw726Rates> kRateNames = {
    "NL", "128K", "256K", "512K", "1M", "2M", "4M", "8M", "16M", "32M", "64M"};

}  // namespace

// A blank line comes first so the banner stands apart from what precedes it; the lines are printed
// as given, not padded to the width. Example: width 5 and the line "abc" print
// "\n#####\nabc\n#####\n".
void KswFileWriter::box(size_t width, Lines lines) {
    const std::string hashes(width, '#');
    out.put("\n%s\n", hashes.c_str());
    for (const char* line : lines) out.put("%s\n", line);
    out.put("%s\n", hashes.c_str());
}

// Each value goes on its own line after a tab and an arrow; an empty list prints nothing.
void KswFileWriter::legend(Lines values) {
    for (const char* v : values) out.put("# \t--> %s\n", v);
}

void KswFileWriter::bracketed(std::string_view key, std::string_view caption, Lines values) {
    // Only a caption that both starts with '[' and ends with ']' loses its brackets; "[x" stays as
    // written, and "[]" becomes empty.
    if (caption.size() >= 2 && caption.front() == '[' && caption.back() == ']') caption = caption.substr(1, caption.size() - 2);
    // The views are copied into std::string because a string_view need not be null-terminated, and
    // %s needs a terminated string.
    out.put("# [%s]: %s\n", std::string(key).c_str(), std::string(caption).c_str());
    legend(values);
}

// A negative or too-large index gives an empty view rather than reading outside the array.
std::string_view timeZoneName(int index) {
    return index >= 0 && index < kTimeZones ? kTimeZoneNames[static_cast<size_t>(index)] : std::string_view{};
}

std::string_view rateName(int index) {
    return index >= 0 && index < kKsw726Rates ? kRateNames[static_cast<size_t>(index)] : std::string_view{};
}

// Scans at most min(count, kKsw726Rates) names and needs an exact, case-sensitive match. Example:
// "16M" with count kKswRates gives -1, but with kKsw726Rates it gives 8; "1m" never matches.
int rateIndex(std::string_view text, int count) {
    for (int i = 0; i < count && i < kKsw726Rates; ++i)
        if (kRateNames[static_cast<size_t>(i)] == text) return i;
    return -1;
}

// An exact match on the model id; every id not listed returns false. None of these ids is among
// row 0's two extra models.
bool kswFibrePorts(uint16_t modelId) {
    switch (modelId) {
        case 0x0518: case 0x0528: case 0x0548: case 0x0558: case 0x0568:
        case 0x0578: case 0x0588: case 0x0598: case 0x05A8: case 0x05B8: return true;
        default: return false;
    }
}

bool kswRow0FibrePorts(uint16_t modelId) { return modelId == 0x05C8 || modelId == 0x05D8; }

// getItem's result is ignored, so an item the row lacks reads as the initial 0.
uint32_t numberItem(const ConfigGeneration& row, std::span<const uint8_t> block, int id) {
    uint32_t value = 0;
    row.getItem(id, block, value);
    return value;
}

std::string textItem(const ConfigGeneration& row, std::span<const uint8_t> block, int id) {
    std::string value;
    row.getItem(id, block, value);
    return value;
}

// Checks all kVlanEntries slots and keeps, in table order, those whose word has the in-use bit;
// each entry keeps its slot number, so the gaps between used slots stay visible.
std::vector<VlanEntry> vlansInUse(const ConfigGeneration& row, std::span<const uint8_t> block) {
    std::vector<VlanEntry> entries;
    for (int k = 0; k < item::kVlanEntries; ++k) {
        const uint32_t word = numberItem(row, block, item::vlanWord(k));
        if (word & item::kVlanInUse) entries.push_back({k, word});
    }
    return entries;
}

namespace {

// idOf maps a record number to its item id, so one loop serves both the multicast and the unicast
// table; a record whose address text is empty counts as unused and is left out.
std::vector<MacRecord> macRecords(const ConfigGeneration& row, std::span<const uint8_t> block, int (*idOf)(int)) {
    std::vector<MacRecord> records;
    for (int r = 0; r < item::kMacRecords; ++r) {
        std::string address = textItem(row, block, idOf(r));
        if (!address.empty()) records.push_back({r, std::move(address)});
    }
    return records;
}

}  // namespace

std::vector<MacRecord> multicastRecords(const ConfigGeneration& row, std::span<const uint8_t> block) {
    return macRecords(row, block, item::multicastMac);
}

std::vector<MacRecord> unicastRecords(const ConfigGeneration& row, std::span<const uint8_t> block) {
    return macRecords(row, block, item::unicastMac);
}

// An empty vector gives an empty string; the comma is added only before the second and later
// numbers, so there is no trailing separator.
std::string joinNumbers(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) {
        if (!out.empty()) out += ',';
        out += std::to_string(n);
    }
    return out;
}

// Always returns at least one part: "" gives one empty part, and "a," gives "a" and "". With '|'
// as the separator, "0|1|2|3" gives four parts.
std::vector<std::string> splitList(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace ksw
