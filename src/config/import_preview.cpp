/*
 * Reads a configuration file just far enough to decide, before any switch is touched, whether it
 * may be imported and which network settings it would give the device. previewImport checks the
 * header line and looks for the ModelName line. It then feeds network key lines through
 * takeNetworkLine into a copy of the device, setting a Modify IP change bit for each value that
 * differs. previewImportFile only loads the bytes and hands them on, and whether the import strips
 * every VLAN is decided from the generation table and a key scan of the whole text.
 */
#include "config/import_preview.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "config/config_export.h"
#include "config/generations.h"
#include "config/value_lookup.h"
#include "config/value_parse.h"
#include "common/format.h"
#include "common/net_text.h"

namespace ksw {
namespace {

// The same change bits as the Modify IP dialog's (protocol/modify_ip_form.h).
constexpr uint64_t kDns1Bit = 0x1;
constexpr uint64_t kIpAddressBit = 0x2;
constexpr uint64_t kNetmaskBit = 0x4;
constexpr uint64_t kGatewayBit = 0x8;
constexpr uint64_t kDns2Bit = 0x400;
// Built from a 64-bit one, since bit 53 lies beyond a 32-bit int.
constexpr uint64_t kAutoIpBit = uint64_t{1} << 53;
// At most this many network lines below the model line are taken; later ones, even repeats of a
// key, are ignored.
constexpr int kPreviewKeys = 6;

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a file in lines of at most kPreviewLineBuffer - 1 characters.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    std::optional<std::string_view> next() {
        if (at_ >= text_.size()) return std::nullopt;
        std::string_view rest = text_.substr(at_);
        // A piece ends after its first newline, which it keeps, or after 127 characters; e.g. a
        // 300-character line with no newline comes back as pieces of 127, 127 and 46.
        size_t length = std::min(rest.size(), kPreviewLineBuffer - 1);
        if (size_t lf = rest.substr(0, length).find('\n'); lf != std::string_view::npos) length = lf + 1;
        at_ += length;
        std::string_view line = rest.substr(0, length);
        // Text from a NUL byte on is dropped from the piece, but the reader has already moved past
        // the whole piece.
        if (size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
        return line;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// The first two whitespace-delimited words of a line; missing words are empty.
std::pair<std::string_view, std::string_view> twoWords(std::string_view line) {
    std::string_view words[2];
    size_t at = 0;
    for (auto& word : words) {
        while (at < line.size() && isSpace(line[at])) ++at;
        const size_t start = at;
        while (at < line.size() && !isSpace(line[at])) ++at;
        word = line.substr(start, at - start);
    }
    return {words[0], words[1]};
}

// True when the file names another model: its name must be the start of the device's.
bool modelDiffers(std::string_view fileModel, const DeviceRecord& device) {
    const std::string deviceModel = fieldText(device.modelName);
    // Only the first fileModel.size() characters of the device's name are compared, so an empty
    // word fits any device and a word longer than the device's name never fits.
    return deviceModel.compare(0, fileModel.size(), fileModel) != 0;
}

// An address field: an empty value is 0; a value that does not parse leaves the field alone.
void takeAddress(std::string_view value, bool emptyIsZero, uint32_t& field) {
    if (value.empty()) {
        if (emptyIsZero) field = 0;
        return;
    }
    // Because the copy starts equal to the device, an unparsed value leaves the field unchanged
    // and sets no change bit.
    if (auto ip = addressValue(value)) field = *ip;
}

void takeNetworkLine(std::string_view key, std::string_view value, ImportPreview& p, const DeviceRecord& device) {
    DeviceRecord& c = p.copy;
    auto mark = [&](bool differs, uint64_t bit) {
        if (differs) p.changeMask |= bit;
    };
    if (key.starts_with("AUTOIP")) {
        c.ipConfigMode = static_cast<uint32_t>(decimalValue(value));
        mark(c.ipConfigMode != device.ipConfigMode, kAutoIpBit);
    } else if (key.starts_with("IPAddress")) {
        takeAddress(value, false, c.ipAddr);
        mark(c.ipAddr != device.ipAddr, kIpAddressBit);
    } else if (key.starts_with("Netmask")) {
        takeAddress(value, true, c.netmask);
        mark(c.netmask != device.netmask, kNetmaskBit);
    } else if (key.starts_with("Gateway")) {
        takeAddress(value, true, c.gateway);
        mark(c.gateway != device.gateway, kGatewayBit);
    } else if (key.starts_with("DNSIP1")) {  // before DNSIP, which it also begins with
        // DNSIP1 in the file is the device's second DNS server (dns2, bit 0x400) and plain DNSIP
        // the first.
        takeAddress(value, true, c.dns2);
        mark(c.dns2 != device.dns2, kDns2Bit);
    } else if (key.starts_with("DNSIP")) {
        takeAddress(value, true, c.dns1);
        mark(c.dns1 != device.dns1, kDns1Bit);
    }
}

// Must accept the same prefixes takeNetworkLine handles (DNSIP also covers DNSIP1), or a line
// would use up one of the six places without setting anything.
bool isNetworkKey(std::string_view key) {
    for (std::string_view prefix : {"AUTOIP", "IPAddress", "Netmask", "Gateway", "DNSIP"})
        if (key.starts_with(prefix)) return true;
    return false;
}

// Any key of the VLAN settings: the management VLAN, a port's type, PVID or VLAN lists, an
// IGMP snooping record.
bool holdsVlanKeys(std::string_view content) {
    ConfigFileText file{std::string(content)};
    // SysVID, IGMPSNOOP and four keys per port 1-8: 34 keys, each present when its token is not
    // the do-nothing token.
    std::vector<std::string> keys = {"SysVID", "IGMPSNOOP"};
    for (int n = 1; n <= 8; ++n)
        for (const char* prefix : {"VLANType", "VLANPvid", "FixVid", "FrbVid"}) keys.push_back(prefix + std::to_string(n));
    for (const std::string& key : keys)
        if (!isDoNothing(file.tokenOfKey(key))) return true;
    return false;
}

bool rebuildsVlanTable(const DeviceRecord& device) {
    for (const ConfigGeneration* row : selectGenerations(device))
        if (row->row == 1) return true;
    return false;
}

}  // namespace

std::string vlanRemovalText(const DeviceRecord& device) {
    return formatString("The configuration file holds no VLAN settings: importing it removes every VLAN of %s (%s).",
                        fieldText(device.modelName).c_str(), formatMac(device.mac).c_str());
}

ImportPreview previewImport(const DeviceRecord& device, std::string_view fileContent) {
    ImportPreview p;
    p.copy = device;
    LineReader lines(fileContent);
    auto header = lines.next();
    if (!header || !header->starts_with(kConfigFileHeader.substr(0, kHeaderCheckLength))) return p;

    // Stops at the first ModelName line; a file with none is read to its end here, so the network
    // loop below finds no line and the copy keeps the device's settings.
    while (auto line = lines.next()) {
        auto [key, value] = twoWords(*line);
        if (!key.starts_with("ModelName")) continue;
        if (modelDiffers(value, device)) {
            p.outcome = PreviewOutcome::ModelMismatch;
            return p;
        }
        break;
    }
    p.outcome = PreviewOutcome::Ready;
    p.removesEveryVlan = rebuildsVlanTable(device) && !holdsVlanKeys(fileContent);
    for (int recognised = 0; recognised < kPreviewKeys;) {
        auto line = lines.next();
        if (!line) break;
        // Only lines whose very first character is '#' are skipped here; an indented one is split
        // and fails isNetworkKey instead.
        if (!line->empty() && line->front() == '#') continue;
        auto [key, value] = twoWords(*line);
        if (!isNetworkKey(key)) continue;
        takeNetworkLine(key, value, p, device);
        ++recognised;
    }
    return p;
}

ImportPreview previewImportFile(const DeviceRecord& device, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened or fails while read gives FormatError, the unchanged device as
    // copy and no change bits.
    if (!in) return ImportPreview{PreviewOutcome::FormatError, device, 0};
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return ImportPreview{PreviewOutcome::FormatError, device, 0};
    return previewImport(device, content);
}

}  // namespace ksw
