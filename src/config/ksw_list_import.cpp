/*
 * Rewrites the list tables of a KSW or KSW-726 block from a configuration file: VLAN entries with
 * their fixed and forbidden members, IGMP snooping flags and router ports, and the static
 * multicast and unicast MAC records. Every value is read and written through the KswReader, whose
 * text and nextText return nothing once a strict read has failed, so each importer here ends early
 * after a strict failure. VLAN ids find their entry through entryFor, which may take an entry into
 * use. clearVlanTable takes entries out of use but keeps their ids, so a later entryFor returns a
 * named id to its old entry. Model decides whether members sit in one packed word per entry or in
 * separate masks, and whether ports are numbers or names.
 */
#include "config/ksw_list_import.h"

#include <sstream>
#include <vector>

#include "config/import_errors.h"
#include "config/key_table.h"
#include "config/ksw_format.h"
#include "config/ksw_items.h"

namespace ksw {
namespace {

namespace g = import_group;

// Splits a record on whitespace; runs of blanks give no empty fields, so the field count is the
// number of words.
std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Gives 0 for an index of 32 or more, so such an index sets no bit instead of shifting past the
// word.
uint32_t bitOf(int index) { return index < 32 ? 1u << index : 0u; }

}  // namespace

int KswListImport::portIndex(std::string_view text, int count) const {
    if (model_.ksw726) {
        // The whole token is compared with each of the first count port names, without trimming;
        // the first match gives the index.
        for (int p = 0; p < count; ++p)
            if (ksw726PortName(p) == text) return p;
        return -1;
    }
    // digitsIn allows blanks around the number and only 1..count, so "3" gives index 2, while "0"
    // or "13" (count 12) gives -1.
    const auto n = digitsIn(text, 1, count);
    return n ? static_cast<int>(*n) - 1 : -1;
}

std::optional<uint32_t> KswListImport::portMask(std::string_view list) const {
    uint32_t mask = 0;
    for (const std::string& part : splitList(list)) {
        if (part.empty()) continue;
        // Takes memberPorts, the range that includes trunks; one bad part discards the whole list.
        const int p = portIndex(part, model_.memberPorts);
        if (p < 0) return std::nullopt;
        mask |= bitOf(p);
    }
    return mask;
}

// Writing the word as in-use plus id also clears the snooping and querier bits, and the router and
// member masks start empty, so a reused entry keeps nothing but its id.
void KswListImport::activate(int k, int id) {
    in_.set(item::vlanWord(k), item::kVlanInUse | static_cast<uint32_t>(id));
    in_.set(item::vlanRouters(k), 0);
    if (model_.ksw726) {
        in_.set(item::vlanFixed(k), 0);
        in_.set(item::vlanForbidden(k), 0);
    } else {
        in_.set(item::vlanMembers(k), 0);
    }
}

// The entry of a VLAN id, taken into use when the table has none yet: preferably the entry
// that held the id before, else the first free one. -1 when the table is full.
int KswListImport::entryFor(int id) {
    // Scans all 64 entries. An in-use entry with the id is returned at once, unchanged; otherwise
    // the earliest out-of-use entry that kept the id beats the earliest out-of-use entry of any
    // id. Example: entries 0 and 3 out of use, entry 3 holding id 20: id 20 takes entry 3, id 21
    // takes entry 0.
    int reusable = -1, free = -1;
    for (int k = 0; k < item::kVlanEntries; ++k) {
        const uint32_t word = in_.get(item::vlanWord(k));
        const bool sameId = static_cast<int>(word & item::kVlanIdMask) == id;
        if (word & item::kVlanInUse) {
            if (sameId) return k;
            continue;
        }
        if (sameId && reusable < 0) reusable = k;
        if (free < 0) free = k;
    }
    const int k = reusable >= 0 ? reusable : free;
    if (k >= 0) activate(k, id);
    return k;
}

void KswListImport::clearVlanTable() {
    for (int k = 0; k < item::kVlanEntries; ++k) {
        // Only the in-use bit is cleared; the id and the snooping and querier bits stay in the
        // word until activate rewrites it, and router masks are left alone here.
        in_.set(item::vlanWord(k), in_.get(item::vlanWord(k)) & ~item::kVlanInUse);
        if (model_.ksw726) {
            in_.set(item::vlanFixed(k), 0);
            in_.set(item::vlanForbidden(k), 0);
        } else {
            in_.set(item::vlanMembers(k), 0);
        }
    }
}

void KswListImport::portVlans(std::string_view key, int port, VlanMembership kind) {
    const auto value = in_.text(key);
    if (!value) return;
    std::vector<int> ids;
    for (const std::string& part : splitList(*value)) {
        // An empty value lists no ids, so the port is just removed from every entry of this kind
        // below.
        if (value->empty()) break;
        const auto id = digitsIn(part, 1, 4094);
        if (!id) {
            in_.fail(g::Vlan);
            // All ids are parsed before the block changes, so a strict failure here leaves the
            // port's memberships as they were.
            if (in_.strict()) return;
            continue;
        }
        ids.push_back(static_cast<int>(*id));
    }
    const bool fixed = kind == VlanMembership::Fixed;
    auto memberItem = [&](int k) {
        return model_.ksw726 ? (fixed ? item::vlanFixed(k) : item::vlanForbidden(k)) : item::vlanMembers(k);
    };
    // KSW rows pack four bits per port into one word: port 2 fixed gives 0x4 << 8, bit 10 (4p+2);
    // forbidden gives 0x8 << 8, bit 11. The KSW-726 uses bit p of its fixed or forbidden mask.
    const uint32_t bit = model_.ksw726 ? bitOf(port) : (fixed ? 0x4u : 0x8u) << (4 * port);
    // The port leaves every entry first so the file's list replaces the old one; an entry stays in
    // use even when no member is left.
    for (int k = 0; k < item::kVlanEntries; ++k) in_.set(memberItem(k), in_.get(memberItem(k)) & ~bit);
    for (int id : ids) {
        // entryFor may take an entry into use for an id no other key has named.
        const int k = entryFor(id);
        if (k < 0) {
            // More VLANs than the 64 entries hold.
            in_.fail(g::Vlan);
            if (in_.strict()) return;
            continue;
        }
        in_.set(memberItem(k), in_.get(memberItem(k)) | bit);
    }
    // Marked as changed also when a lenient reader skipped some ids.
    in_.touched(g::Vlan);
}

std::vector<std::string> KswListImport::records(std::string_view key) {
    std::vector<std::string> found;
    // text starts at the key's first record and nextText steps on; both return nothing once the
    // reader has failed, which ends the list.
    for (auto record = in_.text(key); record; record = in_.nextText(key)) found.push_back(*record);
    return found;
}

void KswListImport::snoopingRecords(bool trunking) {
    for (const std::string& record : records("IGMPSNOOP")) {
        const std::vector<std::string> f = words(record);
        std::optional<uint32_t> id;
        // "---" with at least three fields takes the management VLAN id from the block when
        // trunking is on; otherwise it gives no id and the record fails.
        if (f.size() >= 3 && f[0] == "---")
            id = trunking ? std::optional<uint32_t>(in_.get(item::ManagementVlan)) : std::nullopt;
        else if (!f.empty())
            id = digitsIn(f[0], 1, 4094);
        const auto snoop = f.size() >= 3 ? digitsIn(f[1], 0, 1) : std::nullopt;
        const auto querier = f.size() >= 3 ? digitsIn(f[2], 0, 1) : std::nullopt;
        uint32_t routers = 0;
        // Three fields mean no router ports (mask 0), four need a valid port list, any other count
        // fails. Example on the KSW rows: "5 1 0 1,3" gives VLAN 5, snooping on, querier off,
        // routers 0x5.
        bool routersOk = f.size() == 3;
        if (f.size() == 4) {
            const auto mask = portMask(f[3]);
            routersOk = mask.has_value();
            routers = mask.value_or(0);
        }
        // The range test also covers the management VLAN word, which is read from the block
        // unchecked.
        const bool ok = id && snoop && querier && routersOk && *id >= 1 && *id <= 4094;
        const int k = ok ? entryFor(static_cast<int>(*id)) : -1;
        if (k < 0) {
            in_.fail(g::IgmpSnooping);
            if (in_.strict()) return;
            continue;
        }
        const uint32_t flags = (snoop.value_or(0) ? item::kVlanSnooping : 0) | (querier.value_or(0) ? item::kVlanQuerier : 0);
        // Only the snooping and querier bits are replaced; the in-use bit and id stay, and the
        // router mask is overwritten, not merged.
        in_.set(item::vlanWord(k), (in_.get(item::vlanWord(k)) & ~(item::kVlanSnooping | item::kVlanQuerier)) | flags);
        in_.set(item::vlanRouters(k), routers);
        in_.touched(g::IgmpSnooping);
    }
}

void KswListImport::multicastRecords() {
    const std::vector<std::string> found = records("MMAC");
    // With no MMAC records, or a reader that has already failed, the block's records stay
    // untouched.
    if (found.empty() || in_.failed()) return;
    std::vector<std::pair<std::string, uint32_t>> accepted;
    for (const std::string& record : found) {
        const std::vector<std::string> f = words(record);
        // One or two fields; the address must carry the multicast bit. A record without a member
        // list gets mask 0.
        const auto mac = !f.empty() && f.size() <= 2 ? recordMac(f[0], true) : std::nullopt;
        const auto members = f.size() == 2 ? portMask(f[1]) : std::optional<uint32_t>(0);
        // A 129th good record counts as a failure; duplicate addresses are not checked and each
        // takes its own slot.
        if (!mac || !members || accepted.size() >= item::kMacRecords) {
            in_.fail(g::StaticMulticast);
            if (in_.strict()) return;
            continue;
        }
        accepted.emplace_back(*mac, *members);
    }
    if (accepted.empty()) return;  // lenient, and not one record passed: the block's records stay
    // All 128 slots are rewritten: accepted records first in file order, the rest freed with an
    // empty address and no members.
    for (int r = 0; r < item::kMacRecords; ++r) {
        const bool used = r < static_cast<int>(accepted.size());
        in_.setText(item::multicastMac(r), used ? accepted[static_cast<size_t>(r)].first : "");
        in_.set(item::multicastMembers(r), used ? accepted[static_cast<size_t>(r)].second : 0);
    }
    in_.touched(g::StaticMulticast);
}

std::set<int> KswListImport::unicastPortsOfFile() {
    std::set<int> ports;
    for (const std::string& record : records("UMAC")) {
        const std::vector<std::string> f = words(record);
        // Only the second field is used; the address and any further fields are not checked.
        if (f.size() >= 2) {
            const int p = portIndex(f[1], model_.unicastPorts);
            if (p >= 0) ports.insert(p);
        }
    }
    return ports;
}

void KswListImport::unicastRecords() {
    const std::vector<std::string> found = records("UMAC");
    if (found.empty() || in_.failed()) return;
    struct Accepted {
        std::string mac;
        uint32_t port, priority;
    };
    std::vector<Accepted> accepted;
    // KSW rows carry a priority 0..3 as a third field; the KSW-726 record has two fields and
    // stores priority 0.
    const size_t fields = model_.unicastPriority ? 3 : 2;
    for (const std::string& record : found) {
        const std::vector<std::string> f = words(record);
        const auto mac = f.size() == fields ? recordMac(f[0], false) : std::nullopt;
        const int port = f.size() == fields ? portIndex(f[1], model_.unicastPorts) : -1;
        const auto priority = !model_.unicastPriority ? std::optional<uint32_t>(0)
                              : f.size() == fields     ? digitsIn(f[2], 0, 3)
                                                       : std::nullopt;
        // A record fails on a wrong field count, a multicast or malformed address, an unknown
        // port, a bad priority, or being the 129th accepted.
        if (!mac || port < 0 || !priority || accepted.size() >= item::kMacRecords) {
            in_.fail(g::StaticUnicast);
            if (in_.strict()) return;
            continue;
        }
        accepted.push_back({*mac, static_cast<uint32_t>(port), *priority});
    }
    if (accepted.empty()) return;
    // Same replacement as the multicast records: accepted first, the remaining slots cleared to
    // empty text, port 0, priority 0.
    for (int r = 0; r < item::kMacRecords; ++r) {
        const bool used = r < static_cast<int>(accepted.size());
        const Accepted none{"", 0, 0};
        const Accepted& a = used ? accepted[static_cast<size_t>(r)] : none;
        in_.setText(item::unicastMac(r), a.mac);
        in_.set(item::unicastPort(r), a.port);
        in_.set(item::unicastPriority(r), a.priority);
    }
    in_.touched(g::StaticUnicast);
}

// Item numbers run from 1 here, unlike the 0-based ports above: with item::trunkGroup and 8, true
// when any of ports 1..8 holds a nonzero group.
bool KswListImport::anyTrunk(int (*groupItem)(int), int ports) const {
    for (int p = 1; p <= ports; ++p)
        if (in_.get(groupItem(p)) != 0) return true;
    return false;
}

}  // namespace ksw
