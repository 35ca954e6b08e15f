/*
 * Tests text lookup in configuration files and the value parsers. ConfigFileText maps a setting
 * name to its file key and returns either the first word after the key (findValueToken) or the
 * whole value with trailing blanks and CR trimmed (findValueText), or "donothing" when no line
 * carries the key. Lines are read in fixed-size pieces, and findNextValueText resumes after the
 * previous match. decimalValue, hexValue and addressValue turn those texts into numbers.
 */
#include <gtest/gtest.h>

#include "config/value_lookup.h"
#include "config/value_parse.h"

namespace ksw {
namespace {

// token and text are the expected results of the two lookups for the same file and setting.
struct LookupCase {
    const char* what;
    std::string file;
    const char* setting;
    const char* token;  // findValueToken
    const char* text;   // findValueText
};

// Each case runs both lookups. For "ServerName\tPress 4  \t \r\n" the token stops at the first
// blank ("Press"), while the text keeps the inner blank and drops the trailing blanks, tab and CR
// ("Press 4").
TEST(ValueLookup, EdgeCasesOfTheGrammar) {
    const std::string header = "[Kestrelwire Server Configuration File]\n";
    // The NUL case builds its string with an explicit length of 13, so the NUL and the "e" after
    // it stay in the file text.
    const LookupCase cases[] = {
        {"empty Netmask", header + "Netmask\t\t\n", "D_CONF_ETH_IPMASK", "", ""},
        {"no Netmask at all", header + "IPAddress\t1.2.3.4\n", "D_CONF_ETH_IPMASK", "donothing", "donothing"},
        {"key at the end without LF", header + "Netmask", "D_CONF_ETH_IPMASK", "", ""},
        {"commented key", header + "#IPAddress\t10.0.0.1\n# IPAddress 10.0.0.2\n", "D_CONF_ETH_IPADDR",
         "donothing", "donothing"},
        {"two words", header + "SwitchName\tLine 3\n", "D_CONF_ETH_NAME508", "Line", "Line 3"},
        {"trailing blanks and CR", header + "ServerName\tPress 4  \t \r\n", "D_CONF_ETH_NAME", "Press",
         "Press 4"},
        {"DNSIP not taken from DNSIP1", header + "DNSIP1\t10.0.0.2\nDNSIP\t10.0.0.1\n", "D_CONF_ETH_DNSSIP",
         "10.0.0.1", "10.0.0.1"},
        {"first occurrence wins", header + "MaxAge\t20sec.\nMaxAge\t30sec.\n", "D_CONF_ETH_SPAN_MAX_AGE",
         "20sec.", "20sec."},
        {"leading blanks before the key", header + "  HelloTime   2sec.\n", "D_CONF_ETH_SPAN_HELLO_TIME",
         "2sec.", "2sec."},
        {"keys are case-sensitive", header + "netmask\t255.0.0.0\n", "D_CONF_ETH_IPMASK", "donothing",
         "donothing"},
        {"a NUL ends the line", header + std::string("Contact\tJo\0e\n", 13), "D_CONF_ETH_CONTACT", "Jo", "Jo"},
        {"setting with no file key", header + "NULL\t5\n", "D_CONF_UNKNOWN", "donothing", "donothing"},
    };
    // A fresh ConfigFileText per case, so no read position carries over between cases.
    for (const LookupCase& c : cases) {
        ConfigFileText file(c.file);
        EXPECT_EQ(file.findValueToken(c.setting), c.token) << c.what;
        EXPECT_EQ(file.findValueText(c.setting), c.text) << c.what;
    }
}

// Lines are read in pieces of at most 329 characters: the 330-byte buffer with its terminator.
TEST(ValueLookup, LongLinesAreReadInPieces) {
    // The key takes 11 characters of the first 329-character piece, leaving 318 x's as the value;
    // the remaining 82 x's form a line of their own with no key.
    const std::string key = "ServerName\t";
    const std::string longValue(400, 'x');
    ConfigFileText file(key + longValue + "\nServerName2\tafter\n");
    EXPECT_EQ(file.findValueText("D_CONF_ETH_NAME"), std::string(329 - key.size(), 'x'));

    // The rest of an over-long comment is a line of its own and can hold a key.
    ConfigFileText comment("#" + std::string(328, '-') + "IPAddress 10.1.2.3\n");
    EXPECT_EQ(comment.findValueToken("D_CONF_ETH_IPADDR"), "10.1.2.3");

    // The KSW importers' 199-character lines.
    ConfigFileText ksw(key + longValue + "\n", kKswLineBuffer);
    // With the 199-character pieces the value keeps 188 x's.
    EXPECT_EQ(ksw.findValueText("D_CONF_ETH_NAME"), std::string(199 - key.size(), 'x'));
}

// Only MMAC lines match the multicast setting; the UMAC line between them is passed over.
TEST(ValueLookup, NextValueContinuesAfterTheLastMatch) {
    ConfigFileText file(
        "# begin-of-list\nMMAC 01-00-5E-00-00-01 1,2\nUMAC 00-11-22-33-44-55 1 0\nMMAC 01-00-5E-00-00-02 3\n"
        "# end-of-list\n");
    EXPECT_EQ(file.findValueText("D_CONF_MULTICAST_ADDR"), "01-00-5E-00-00-01 1,2");
    EXPECT_EQ(file.findNextValueText("D_CONF_MULTICAST_ADDR"), "01-00-5E-00-00-02 3");
    // Past the last match every further call keeps returning "donothing".
    EXPECT_EQ(file.findNextValueText("D_CONF_MULTICAST_ADDR"), "donothing");
    EXPECT_EQ(file.findNextValueText("D_CONF_MULTICAST_ADDR"), "donothing");
    // A lookup from the start rewinds.
    EXPECT_EQ(file.textOfKey("MMAC"), "01-00-5E-00-00-01 1,2");
}

// Each lookup returns its own value: a second lookup does not change the first's result.
TEST(ValueLookup, ResultsAreIndependentValues) {
    // The two lookups are held at the same time, so a result that pointed into shared lookup
    // storage would show up as equal or overwritten values.
    ConfigFileText file("IPAddress\t10.0.0.1\nGateway\t10.0.0.254\n");
    const std::string ip = file.findValueToken("D_CONF_ETH_IPADDR");
    const std::string gateway = file.findValueToken("D_CONF_ETH_GATEWAY");
    EXPECT_EQ(ip, "10.0.0.1");
    EXPECT_EQ(gateway, "10.0.0.254");
}

// load gives an empty optional instead of an empty text when the file cannot be read.
TEST(ValueLookup, UnreadableFileGivesNoText) {
    EXPECT_FALSE(ConfigFileText::load("/nonexistent/dir/file.ini").has_value());
}

TEST(ValueParse, NumbersWithUnitsHexAndAddresses) {
    // decimalValue reads the leading signed number and ignores any unit after it; text with no
    // digits gives 0.
    EXPECT_EQ(decimalValue("80%"), 80);
    EXPECT_EQ(decimalValue("300 sec"), 300);
    EXPECT_EQ(decimalValue("2sec."), 2);
    EXPECT_EQ(decimalValue(""), 0);
    EXPECT_EQ(decimalValue("abc"), 0);
    EXPECT_EQ(decimalValue(" -5"), -5);
    EXPECT_GT(decimalValue("99999999999999999999999999"), 200000000);  // saturates, never wraps
    // hexValue accepts an optional 0x prefix; more digits than 32 bits hold give all-ones.
    EXPECT_EQ(hexValue("3f"), 0x3Fu);
    EXPECT_EQ(hexValue("0x1F"), 0x1Fu);
    EXPECT_EQ(hexValue("zz"), 0u);
    EXPECT_EQ(hexValue("123456789abcdef"), 0xFFFFFFFFu);
    // An address needs four dotted parts, each at most 255.
    EXPECT_TRUE(addressValue("192.0.2.1").has_value());
    EXPECT_FALSE(addressValue("192.0.2").has_value());
    EXPECT_FALSE(addressValue("192.0.2.256").has_value());
    EXPECT_FALSE(addressValue("").has_value());
}

}  // namespace
}  // namespace ksw
