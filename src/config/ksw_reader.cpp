#include "config/ksw_reader.h"

#include "common/net_text.h"
#include "config/value_parse.h"

namespace ksw {
namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool passesHostCheck(uint32_t networkOrder) {
    const uint32_t host = toHostOrder(networkOrder);
    const uint32_t first = host >> 24;
    return host != 0 && host != 0xFFFFFFFFu && !(first >= 224 && first <= 239);
}

std::optional<std::string> KswReader::token(std::string_view key) {
    if (failed()) return std::nullopt;
    std::string value = file_.tokenOfKey(key);
    if (isDoNothing(value)) return std::nullopt;
    return value;
}

std::optional<std::string> KswReader::text(std::string_view key) {
    if (failed()) return std::nullopt;
    std::string value = file_.textOfKey(key);
    if (isDoNothing(value)) return std::nullopt;
    return value;
}

std::optional<std::string> KswReader::nextText(std::string_view key) {
    if (failed()) return std::nullopt;
    std::string value = file_.nextTextOfKey(key);
    if (isDoNothing(value)) return std::nullopt;
    return value;
}

uint32_t KswReader::get(int id) const {
    uint32_t value = 0;
    row_.getItem(id, block_, value);
    return value;
}

void KswReader::textKey(std::string_view key, int id, size_t maxChars, uint32_t group) {
    const auto value = text(key);
    if (!value) return;
    if (value->size() > maxChars && strict_) return fail(group);
    if (row_.setItem(id, block_, std::string_view(*value).substr(0, maxChars))) touched(group);
}

std::optional<uint32_t> KswReader::decimalIn(std::string_view value, int64_t min, int64_t max) {
    const int64_t n = decimalValue(value);
    if (n < min || n > max) return std::nullopt;
    return static_cast<uint32_t>(n);
}

void KswReader::number(std::string_view key, int id, int64_t min, int64_t max, uint32_t group) {
    const auto value = token(key);
    if (!value) return;
    const auto n = decimalIn(*value, min, max);
    if (!n) return fail(group);
    if (row_.setItem(id, block_, *n)) touched(group);
}

void KswReader::hex(std::string_view key, int id, uint32_t max, uint32_t group) {
    const auto value = token(key);
    if (!value) return;
    const uint32_t n = hexValue(*value);
    if (n > max) return fail(group);
    if (row_.setItem(id, block_, n)) touched(group);
}

std::optional<uint32_t> KswReader::addressIn(std::string_view value, AddressRule rule) {
    const bool lenient = rule == AddressRule::Lenient || rule == AddressRule::LenientMask;
    if (value.empty() && !lenient) return 0u;
    const auto ip = addressValue(value);
    if (!ip) return std::nullopt;
    switch (rule) {
        case AddressRule::Host: return passesHostCheck(*ip) ? ip : std::nullopt;
        case AddressRule::Lenient: return *ip == kAllOnesAddress ? std::nullopt : ip;
        default: return ip;
    }
}

void KswReader::address(std::string_view key, int id, AddressRule rule, uint32_t group) {
    const auto value = token(key);
    if (!value) return;
    const auto ip = addressIn(*value, rule);
    if (!ip) return fail(group);
    if (row_.setItem(id, block_, *ip)) touched(group);
}

std::optional<uint32_t> digitsIn(std::string_view text, int64_t min, int64_t max) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty() || text.size() > 10) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::optional<std::string> recordMac(std::string_view text, bool multicast) {
    if (text.size() != 17) return std::nullopt;
    for (size_t i = 0; i < 17; ++i) {
        const bool ok = (i % 3 == 2) ? text[i] == '-' : isHexDigit(text[i]);
        if (!ok) return std::nullopt;
    }
    const auto mac = parseMac(text);
    if (!mac || (((*mac)[0] & 1) != 0) != multicast) return std::nullopt;
    return formatMac(*mac).replace(2, 1, "-").replace(5, 1, "-").replace(8, 1, "-").replace(11, 1, "-").replace(14, 1, "-");
}

}  // namespace ksw
