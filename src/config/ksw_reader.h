#pragma once
// Reading the values of a KSW or KSW-726 file into a block, with the tests of the keys. A
// lenient reader skips a value that fails its test and keeps the block's value; a strict
// reader records the group bit of the first failing value and reads nothing after it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/generations.h"
#include "config/value_lookup.h"

namespace ksw {

// Address rules of the strict importers. A valid dotted quad has exactly three dots and four
// parts of 0-255; the host check also refuses 0.0.0.0, 255.255.255.255 and class D.
enum class AddressRule {
    Quad,       // empty (0.0.0.0) or a valid dotted quad
    Host,       // empty (0.0.0.0) or a valid dotted quad that passes the host check
    Lenient,    // lenient rows: a dotted quad that parses, not all-ones
    LenientMask // lenient rows: a dotted quad that parses (all-ones allowed)
};
bool passesHostCheck(uint32_t networkOrder);

class KswReader {
public:
    KswReader(const ConfigGeneration& row, std::span<uint8_t> block, ConfigFileText& file, uint64_t& changeMask,
              bool strict)
        : row_(row), block_(block), file_(file), changeMask_(changeMask), strict_(strict) {}

    bool strict() const { return strict_; }
    bool failed() const { return error_ != 0; }
    uint32_t error() const { return error_; }
    // Records a failed value: the strict reader stops here.
    void fail(uint32_t group) {
        if (strict_ && !error_) error_ = group;
    }
    void touched(uint32_t group) { changeMask_ |= group; }

    // The value of a key: nothing when the key is absent or the reader has stopped.
    std::optional<std::string> token(std::string_view key);
    std::optional<std::string> text(std::string_view key);
    // The next record of a list key after the last lookup, nothing at the end of the records.
    std::optional<std::string> nextText(std::string_view key);

    // A text of at most maxChars characters (lenient: cut by the item).
    void textKey(std::string_view key, int id, size_t maxChars, uint32_t group);
    // A decimal number within [min, max] (units after the digits are ignored).
    void number(std::string_view key, int id, int64_t min, int64_t max, uint32_t group);
    // A hexadecimal number of at most max.
    void hex(std::string_view key, int id, uint32_t max, uint32_t group);
    void address(std::string_view key, int id, AddressRule rule, uint32_t group);

    // A number within [min, max] read from a value text: nothing when the text fails.
    static std::optional<uint32_t> decimalIn(std::string_view value, int64_t min, int64_t max);
    static std::optional<uint32_t> addressIn(std::string_view value, AddressRule rule);

    const ConfigGeneration& row() const { return row_; }
    std::span<uint8_t> block() const { return block_; }
    uint32_t get(int id) const;
    void set(int id, uint32_t value) { row_.setItem(id, block_, value); }
    void setText(int id, std::string_view value) { row_.setItem(id, block_, value); }

private:
    const ConfigGeneration& row_;
    std::span<uint8_t> block_;
    ConfigFileText& file_;
    uint64_t& changeMask_;
    bool strict_;
    uint32_t error_ = 0;
};

// Keys the KSW-508/QLB and KSW-726 files share, read with the same tests.
// Enable_AccessIp and the ten "address/netmask" entries (empty: entry not in use), keys
// prefix + 1 ... prefix + 10.
void importAccessList(KswReader& in, const std::string& prefix);
// SNMP version, communities, version 3 settings, trap server (under trapKey) and community.
void importSnmpKeys(KswReader& in, const char* trapKey);
void importTimeKeys(KswReader& in);
// BridgeId (a multiple of 4096) and the three spanning-tree times.
void importSpanningTreeTimes(KswReader& in);
// SMTP server, account and password, the four e-mail addresses.
void importMailAccounts(KswReader& in);
// Relay overrides, power inputs and digital inputs.
void importRelaySystemKeys(KswReader& in);

// A number of decimal digits only (blanks around it allowed) within [min, max].
std::optional<uint32_t> digitsIn(std::string_view text, int64_t min, int64_t max);

// "aa-bb-cc-dd-ee-ff": exactly 17 characters, six hexadecimal pairs joined by '-'.
std::optional<std::string> recordMac(std::string_view text, bool multicast);

}  // namespace ksw
