/*
 * Tests previewImport, which reads a configuration file's text against a device record and returns
 * an outcome, a bit mask of the network settings the file would change, and a changed copy of the
 * record. The header must match over its first 38 characters, and the file's model name must be a
 * prefix of the device's. Only network keys below the model line count, and at most six of them.
 * The device helper builds a record whose addresses kSameNetwork repeats line for line, so a file
 * holding just kSameNetwork changes nothing.
 */
#include <gtest/gtest.h>

#include "common/net_text.h"
#include "config/import_preview.h"

namespace ksw {
namespace {

// Change-mask bits that previewImport is expected to set, one per network field; kDns2 is 0x400,
// not the bit after kGateway.
constexpr uint64_t kDns1 = 0x1, kIp = 0x2, kMask = 0x4, kGateway = 0x8, kDns2 = 0x400;
constexpr uint64_t kAutoIp = uint64_t{1} << 53;

// value() throws on text that does not parse, so a mistyped literal fails the test instead of
// yielding 0.
uint32_t ip(const char* text) { return parseIp(text).value(); }

DeviceRecord device(const char* model) {
    DeviceRecord d;
    setFieldText(d.modelName, model);
    d.ipAddr = ip("192.0.2.10");
    d.netmask = ip("255.255.255.0");
    d.gateway = ip("192.0.2.1");
    d.dns1 = ip("192.0.2.53");
    // dns2 is 0 so that the empty DNSIP1 line of kSameNetwork counts as no change.
    d.dns2 = 0;
    d.ipConfigMode = 0;
    return d;
}

const std::string kHeader = "[Kestrelwire Server Configuration File]\r\n";
const std::string kSameNetwork =
    "IPAddress\t192.0.2.10\nNetmask\t\t255.255.255.0\nGateway\t\t192.0.2.1\nDNSIP\t192.0.2.53\nDNSIP1\t\n";

TEST(ImportPreview, HeaderIsCheckedOverItsFirst38Characters) {
    // The "Fil" case is one character short of the 38 compared; a leading space or a line before
    // the header moves it out of place, and empty text has nothing to compare.
    const std::pair<std::string, PreviewOutcome> cases[] = {
        {kHeader, PreviewOutcome::Ready},
        {"[Kestrelwire Server Configuration File", PreviewOutcome::Ready},  // no closing bracket needed
        {"[Kestrelwire Server Configuration Fil\n", PreviewOutcome::FormatError},
        {"# Model Name\n" + kHeader, PreviewOutcome::FormatError},
        {" " + kHeader, PreviewOutcome::FormatError},
        {"", PreviewOutcome::FormatError},
    };
    for (const auto& [text, outcome] : cases)
        EXPECT_EQ(previewImport(device("KSW-508"), text).outcome, outcome) << text;
}

TEST(ImportPreview, ModelNameOfTheFileMustStartTheDevicesName) {
    const std::tuple<const char*, const char*, PreviewOutcome> cases[] = {
        {"KSW-508", "KSW-508", PreviewOutcome::Ready},
        {"KSW-508", "QLB-8Tx", PreviewOutcome::ModelMismatch},
        {"LX6008", "LX6008-M-SC", PreviewOutcome::Ready},  // a prefix passes
        {"LX6008-M-SC", "LX6008", PreviewOutcome::ModelMismatch},
    };
    for (const auto& [fileModel, deviceModel, outcome] : cases) {
        const std::string text = kHeader + "# Model Name\nModelName\t" + fileModel + "\n";
        EXPECT_EQ(previewImport(device(deviceModel), text).outcome, outcome) << fileModel << " on " << deviceModel;
    }
    // A file with no ModelName line at all is Ready on any device.
    EXPECT_EQ(previewImport(device("QLB-8Tx"), kHeader + "ServerName\tx\n").outcome, PreviewOutcome::Ready);
}

TEST(ImportPreview, NetworkKeysBelowTheModelLineGiveTheChangeBits) {
    struct Case {
        std::string body;
        uint64_t mask;
    };
    // An empty value reads as address 0, so the empty Netmask and DNSIP lines flag a change
    // against the device's nonzero values; a "#" line is skipped whole.
    const Case cases[] = {
        {kSameNetwork, 0},
        {"IPAddress\t192.0.2.11\nNetmask\t\t\n", kIp | kMask},
        {"AUTOIP\t\t\t1\n" + kSameNetwork, kAutoIp},
        {"DHCP\t1\n" + kSameNetwork, 0},  // the LX6008 key does not change the address mode
        {"DNSIP1\t192.0.2.54\nDNSIP\t192.0.2.53\n", kDns2},
        {"# IPAddress\t10.0.0.1\nGateway\t\t10.0.0.1\n", kGateway},
        {"DNSIP\t\n", kDns1},
    };
    for (const Case& c : cases) {
        const std::string text = kHeader + "IPAddress\t10.9.9.9\nModelName\tKSW-508\n" + c.body;
        ImportPreview p = previewImport(device("KSW-508"), text);
        ASSERT_EQ(p.outcome, PreviewOutcome::Ready);
        EXPECT_EQ(p.changeMask, c.mask) << c.body;
    }
    ImportPreview p = previewImport(device("KSW-508"),
                                    kHeader + "ModelName\tKSW-508\nAUTOIP\t2\nIPAddress\t192.0.2.99\nDNSIP\t\n");
    // AUTOIP 2 sets the mode, IPAddress replaces the address, empty DNSIP clears dns1, and
    // netmask, absent from the file, keeps the device's value.
    EXPECT_EQ(p.copy.ipConfigMode, 2u);
    EXPECT_EQ(p.copy.ipAddr, ip("192.0.2.99"));
    EXPECT_EQ(p.copy.dns1, 0u);
    EXPECT_EQ(p.copy.netmask, ip("255.255.255.0"));
}

// Only the first six network lines count; an address that does not parse keeps the device's.
TEST(ImportPreview, SixLinesAtMostAndUnparsableAddressesKept) {
    // kSameNetwork gives five counted lines and the new IPAddress the sixth, so only kIp is set;
    // the Gateway after it is the seventh and is not read.
    const std::string text = kHeader + "ModelName\tKSW-508\n" + kSameNetwork + "IPAddress\t10.0.0.1\n" +
                             "Gateway\t\t10.0.0.1\n";
    EXPECT_EQ(previewImport(device("KSW-508"), text).changeMask, kIp);
    ImportPreview p = previewImport(device("KSW-508"), kHeader + "ModelName\tKSW-508\nGateway\t\tnot-an-ip\n");
    EXPECT_EQ(p.copy.gateway, ip("192.0.2.1"));
    EXPECT_EQ(p.changeMask, 0u);
}

}  // namespace
}  // namespace ksw
