/*
 * Turns the error mask of an import into the one message the operator sees. A fixed list pairs
 * each group that has a message with the word naming it. importErrorMessage walks that list from
 * the top, so the group listed first wins whatever the values of the bits.
 */
#include "config/import_errors.h"

#include "common/format.h"

namespace ksw {
namespace {

struct GroupWord {
    uint32_t bit;
    const char* word;
};

// The order in which the groups are checked (not the order of their bits).
constexpr GroupWord kGroups[] = {
    {import_group::System, "system"},
    {import_group::AccessibleIp, "accessible ip"},
    {import_group::Port, "port"},
    {import_group::Network, "network"},
    {import_group::Time, "time"},
    {import_group::PortTrunking, "port trunking"},
    {import_group::CommRedundancy, "comm. redundancy"},
    {import_group::Snmp, "snmp"},
    {import_group::Qos, "QoS"},
    {import_group::Vlan, "802.1q VLAN"},
    {import_group::IgmpSnooping, "IGMP Snooping"},
    {import_group::StaticMulticast, "static multicast address"},
    {import_group::RateLimiting, "rate limiting"},
    {import_group::PortLock, "port lock"},
    {import_group::StaticUnicast, "static unicast mac address"},
    {import_group::EmailWarning, "email warning"},
    {import_group::RelayAlarm, "relay alarm"},
    {import_group::LineSwap, "line-swap"},
    {import_group::SetDeviceIp, "set device ip"},
    {import_group::Mirror, "mirror"},
    {import_group::Cf, "cf"},
    {import_group::Gmrp, "gmrp"},
    {import_group::Bandwidth, "bandwith management"},
    {import_group::Dot1x, "802.1X"},
};

}  // namespace

std::optional<std::string> importErrorMessage(uint32_t errorMask) {
    // UserPassword, ModelName and FileHeader are absent from the list, so a mask holding only
    // those bits ends in nullopt.
    for (const GroupWord& group : kGroups) {
        if (!(errorMask & group.bit)) continue;
        // The group word fills both %s places; e.g. mask 0x00800008 (Snmp and Port) names "port",
        // since Port is listed before Snmp.
        return formatString(
            "There is a invalid %s function setting in the configuration file !\n"
            "Please check all %s function settings , renew it , and retry again !",
            group.word, group.word);
    }
    return std::nullopt;
}

}  // namespace ksw
