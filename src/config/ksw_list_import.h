#pragma once
// The list settings of the KSW and KSW-726 files: the VLAN table behind FixVid/FrbVid and the
// IGMPSNOOP records, and the static multicast (MMAC) and unicast (UMAC) address records. The
// two families differ in how a VLAN entry holds its members and in how ports are named.

#include <set>
#include <string>
#include <string_view>

#include "config/ksw_reader.h"

namespace ksw {

enum class VlanMembership { Fixed, Forbidden };

class KswListImport {
public:
    struct Model {
        bool ksw726;        // members as separate bit masks, ports by name
        int memberPorts;    // ports and trunks that list records may name (12 or 30)
        int unicastPorts;   // ports a UMAC record may name (8 or 30)
        bool unicastPriority;
    };
    static Model kswRows() { return {false, 12, 8, true}; }
    static Model ksw726() { return {true, 30, 30, false}; }

    KswListImport(KswReader& in, Model model) : in_(in), model_(model) {}

    // Every entry out of use with no members (its id stays, so a VLAN the file names again
    // returns to its old entry).
    void clearVlanTable();
    // The VLAN ids a port is a fixed or forbidden member of.
    void portVlans(std::string_view key, int port, VlanMembership kind);
    // The IGMPSNOOP records; "---" stands for the management VLAN while trunking is on.
    void snoopingRecords(bool trunking);
    // MMAC and UMAC records: when the file has any, they replace the block's records.
    void multicastRecords();
    void unicastRecords();
    // The ports (0-based) the file's UMAC records name, whether the records are valid or not.
    std::set<int> unicastPortsOfFile();
    bool anyTrunk(int (*groupItem)(int), int ports) const;

    // A port or trunk of a list record: 1-12 on the KSW rows, a port name on the KSW-726;
    // 0-based, or -1.
    int portIndex(std::string_view text, int count) const;

private:
    int entryFor(int id);
    void activate(int k, int id);
    // Port tokens joined by commas (empty parts skipped) as a bit mask; nothing when one fails.
    std::optional<uint32_t> portMask(std::string_view list) const;
    std::vector<std::string> records(std::string_view key);

    KswReader& in_;
    Model model_;
};

}  // namespace ksw
