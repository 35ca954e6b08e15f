/*
 * Reads single values of a KSW or KSW-726 file into the block through the generation row, applying
 * each key's range, length or address test, and holds key sets both file families share. Every
 * lookup goes through token, text or nextText, which return nothing once the reader has failed, so
 * a strict reader's first failure silences all later keys; a lenient reader's fail does nothing
 * and the block keeps its value. textKey, number, hex and address add the group bit to the change
 * mask only when setItem returns true. digitsIn and recordMac parse the fields of list records.
 */
#include "config/ksw_reader.h"

#include "common/net_text.h"
#include "config/import_errors.h"
#include "config/ksw_format.h"
#include "config/ksw_items.h"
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
    // A value isDoNothing recognises is treated like an absent key: the block keeps its value and
    // no failure is recorded.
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
    // Starts at 0, which is what the caller gets if getItem leaves it unwritten.
    uint32_t value = 0;
    row_.getItem(id, block_, value);
    return value;
}

void KswReader::textKey(std::string_view key, int id, size_t maxChars, uint32_t group) {
    const auto value = text(key);
    if (!value) return;
    // Too long: the strict reader fails; the lenient one stores the first maxChars characters.
    if (value->size() > maxChars && strict_) return fail(group);
    if (row_.setItem(id, block_, std::string_view(*value).substr(0, maxChars))) touched(group);
}

std::optional<uint32_t> KswReader::decimalIn(std::string_view value, int64_t min, int64_t max) {
    const int64_t n = decimalValue(value);
    // The range test is made on the 64-bit value before narrowing to uint32.
    if (n < min || n > max) return std::nullopt;
    return static_cast<uint32_t>(n);
}

void KswReader::number(std::string_view key, int id, int64_t min, int64_t max, uint32_t group) {
    const auto value = token(key);
    if (!value) return;
    const auto n = decimalIn(*value, min, max);
    // Lenient: fail does nothing and the item keeps its value.
    if (!n) return fail(group);
    if (row_.setItem(id, block_, *n)) touched(group);
}

void KswReader::hex(std::string_view key, int id, uint32_t max, uint32_t group) {
    const auto value = token(key);
    if (!value) return;
    // There is no lower bound; any value up to max passes.
    const uint32_t n = hexValue(*value);
    if (n > max) return fail(group);
    if (row_.setItem(id, block_, n)) touched(group);
}

std::optional<uint32_t> KswReader::addressIn(std::string_view value, AddressRule rule) {
    const bool lenient = rule == AddressRule::Lenient || rule == AddressRule::LenientMask;
    if (value.empty() && !lenient) return 0u;
    const auto ip = addressValue(value);
    if (!ip) return std::nullopt;
    // Quad and LenientMask accept any parsed address; Lenient refuses only the all-ones address.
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

void importAccessList(KswReader& in, const std::string& prefix) {
    const uint32_t group = import_group::AccessibleIp;
    in.number("Enable_AccessIp", item::AccessIpEnable, 0, 1, group);
    for (int i = 1; i <= 10; ++i) {
        // Keys are prefix followed by 1..10. After a strict failure token returns nothing, so the
        // remaining entries are skipped.
        const auto value = in.token(prefix + std::to_string(i));
        if (!value) continue;
        uint32_t ip = 0, mask = 0;
        // An empty value writes 0/0, taking the entry out of use.
        if (!value->empty()) {
            const std::string_view text(*value);
            const size_t slash = text.find('/');
            const auto a = KswReader::addressIn(text.substr(0, slash), AddressRule::Host);
            const auto m = slash == std::string_view::npos ? std::nullopt
                                                           : KswReader::addressIn(text.substr(slash + 1), AddressRule::Quad);
            if (!a || !m || *a == 0) {
                in.fail(group);
                continue;
            }
            ip = *a;
            mask = *m;
        }
        in.set(item::accessIp(i), ip);
        in.set(item::accessNetmask(i), mask);
        in.touched(group);
    }
}

void importSnmpKeys(KswReader& in, const char* trapKey) {
    const uint32_t group = import_group::Snmp;
    // Versions 0..2; communities, keys and the trap server allow at most 30 characters.
    in.number("SNMPVERSION", item::SnmpVersion, 0, 2, group);
    in.textKey("V1_V2c_RCommunity", item::SnmpReadCommunity, 30, group);
    in.textKey("V1_V2c_RWCommunity", item::SnmpWriteCommunity, 30, group);
    in.number("Admin_AuthType", item::SnmpAdminAuth, 0, 2, group);
    in.number("Admin_ADEEnable", item::SnmpAdminEncrypt, 0, 1, group);
    in.textKey("Admin_DataEncryption", item::SnmpAdminKey, 30, group);
    in.number("User_AuthType", item::SnmpUserAuth, 0, 2, group);
    in.number("User_ADEEnable", item::SnmpUserEncrypt, 0, 1, group);
    in.textKey("User_DataEncryption", item::SnmpUserKey, 30, group);
    in.textKey(trapKey, item::SnmpTrapServer, 30, group);
    in.textKey("TRAP_Community", item::SnmpTrapCommunity, 30, group);
}

void importTimeKeys(KswReader& in) {
    const uint32_t group = import_group::Time;
    // TimeZone is an index from 0 to kTimeZones - 1.
    in.number("TimeZone", item::TimeZone, 0, kTimeZones - 1, group);
    in.textKey("1stTimeSrv", item::TimeServer1, 30, group);
    in.textKey("2ndTimeSrv", item::TimeServer2, 30, group);
    in.number("QueryTimePeriod", item::TimeQueryPeriod, 1, 9999, group);
}

void importSpanningTreeTimes(KswReader& in) {
    const uint32_t group = import_group::CommRedundancy;
    if (const auto value = in.token("BridgeId")) {
        // Accepts the 16 multiples of 4096 from 0 to 61440: 32768 passes, 1000 fails. Unlike
        // number, it sets the item directly and marks the group whether or not the item changed.
        const auto id = KswReader::decimalIn(*value, 0, 61440);
        if (id && *id % 4096 == 0) {
            in.set(item::BridgeId, *id);
            in.touched(group);
        } else {
            in.fail(group);
        }
    }
    in.number("HelloTime", item::HelloTime, 0, 10, group);
    in.number("MaxAge", item::MaxAge, 6, 40, group);
    in.number("Forwarding", item::ForwardDelay, 4, 30, group);
}

void importMailAccounts(KswReader& in) {
    const uint32_t group = import_group::EmailWarning;
    in.textKey("SMTPServer", item::MailServer, 30, group);
    // The SMTP account and password allow 45 characters, the server and addresses 30.
    in.textKey("SMTPAccount", item::SmtpAccount, 45, group);
    in.textKey("SMTPPassword", item::SmtpPassword, 45, group);
    const char* addresses[] = {"1st_e-mail_address", "2nd_e-mail_address", "3rd_e-mail_address", "4th_e-mail_address"};
    for (int a = 1; a <= 4; ++a) in.textKey(addresses[a - 1], item::emailAddress(a), 30, group);
}

void importRelaySystemKeys(KswReader& in) {
    const uint32_t group = import_group::RelayAlarm;
    in.number("Relay1Override", item::relayOverride(1), 0, 1, group);
    in.number("Relay2Override", item::relayOverride(2), 0, 1, group);
    in.number("Power_Input_1_failure(On->Off)", item::relayPower(1), 0, 2, group);
    in.number("Power_Input_2_failure(On->Off)", item::relayPower(2), 0, 2, group);
    const char* di[] = {"RW_DI1_N2F", "RW_DI1_F2N", "RW_DI2_N2F", "RW_DI2_F2N"};
    // The key order matches relayDi: DI1 on->off, DI1 off->on, then the same for DI2.
    for (int d = 1; d <= 4; ++d) in.number(di[d - 1], item::relayDi(d), 0, 2, group);
}

// Blanks and tabs around the number are trimmed; signs, inner blanks and any other character fail.
// Example: " 42\t" within [1, 4094] gives 42.
std::optional<uint32_t> digitsIn(std::string_view text, int64_t min, int64_t max) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // At most 10 digits, which keeps value * 10 well inside int64.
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
    // Positions 2, 5, 8, 11 and 14 must be '-', the other twelve hexadecimal digits.
    for (size_t i = 0; i < 17; ++i) {
        const bool ok = (i % 3 == 2) ? text[i] == '-' : isHexDigit(text[i]);
        if (!ok) return std::nullopt;
    }
    const auto mac = parseMac(text);
    // The low bit of the first octet must match multicast: "01-00-5E-00-00-01" passes only when
    // multicast is true.
    if (!mac || (((*mac)[0] & 1) != 0) != multicast) return std::nullopt;
    // The result is formatMac's text with its five separator positions set to '-'.
    return formatMac(*mac).replace(2, 1, "-").replace(5, 1, "-").replace(8, 1, "-").replace(11, 1, "-").replace(14, 1, "-");
}

}  // namespace ksw
