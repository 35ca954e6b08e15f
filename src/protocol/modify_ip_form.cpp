/*
 * Model of the Modify IP dialog over a copy of a device record. The constructor picks the mode
 * button from the mode word and the model family, ticks the items the change mask names and loads
 * the five addresses. The text and visibility accessors serve the dialog. accept writes the ticked
 * mode and the addresses into the copy and returns the refusal text of the first broadcast or
 * multicast address, or nothing.
 */
#include "protocol/modify_ip_form.h"

#include "common/format.h"
#include "common/net_text.h"

namespace ksw {

namespace {

// A member pointer with its refusal text, so a single loop can read the five addresses in the
// constructor and write them back in accept.
struct AddressField {
    uint32_t DeviceRecord::*field;
    const char* refusal;
};

// In the order the OK check reads them (the order of ModifyIpItem).
const std::array<AddressField, kModifyIpAddressFields> kAddressFields = {{
    {&DeviceRecord::ipAddr, "IP address cannot be broadcast or multicast address"},
    {&DeviceRecord::netmask, "Netmask cannot be broadcast or multicast address"},
    {&DeviceRecord::gateway, "Gateway cannot be broadcast or multicast address"},
    {&DeviceRecord::dns1, "DNS IP cannot be broadcast or multicast address"},
    {&DeviceRecord::dns2, "DNS2 IP cannot be broadcast or multicast address"},
}};

// LX6008 models read only bit 0 (Enable or Disable); others give Bootp when bit 1 is set, whatever
// bit 0 says: mode 3 gives button 2, or 1 on an LX6008.
int initialModeButton(const DeviceRecord& record) {
    const uint32_t mode = record.ipConfigMode;
    if (isLx6008(record.modelId)) return (mode & 1) ? 1 : 0;
    if (mode & 2) return 2;
    return (mode & 1) ? 1 : 0;
}

}  // namespace

bool isBroadcastOrMulticast(uint32_t address) {
    const uint32_t host = toHostOrder(address);
    const uint32_t first = host >> 24;
    return (first >= 224 && first <= 239) || (host & 0xFF) == 255;
}

// Holds a reference to the caller's copy, which must outlive the form; addresses edited in the
// dialog reach the copy only in accept.
ModifyIpForm::ModifyIpForm(DeviceRecord& copy, uint64_t changeMask) : copy_(copy) {
    modeButton_ = initialModeButton(copy);
    setTicked(ModifyIpItem::Dns1, changeMask & change_mask::Dns1);
    setTicked(ModifyIpItem::IpAddress, changeMask & change_mask::IpAddress);
    setTicked(ModifyIpItem::Netmask, changeMask & change_mask::Netmask);
    setTicked(ModifyIpItem::Gateway, changeMask & change_mask::Gateway);
    setTicked(ModifyIpItem::Dns2, changeMask & change_mask::Dns2);
    setTicked(ModifyIpItem::AutoIp, changeMask & change_mask::AutoIp);
    for (size_t i = 0; i < kAddressFields.size(); ++i) addresses_[i] = copy.*kAddressFields[i].field;
}

std::string ModifyIpForm::modelText() const { return fieldText(copy_.modelName); }
std::string ModifyIpForm::macText() const { return formatMac(copy_.mac); }
// Zero-padded to five digits: 42 shows as "00042".
std::string ModifyIpForm::serialText() const { return formatString("%05d", copy_.serialNo); }

bool ModifyIpForm::showsDns2() const { return !isLx6008(copy_.modelId); }

// Hidden on LX6008 models and on any model whose id has 0x88 as its low byte.
bool ModifyIpForm::showsBootp() const {
    return !isLx6008(copy_.modelId) && (copy_.modelId & 0xFF) != 0x88;
}

// Any button other than 0 and 1 is named Bootp.
std::string ModifyIpForm::modeButtonText(int button) const {
    switch (button) {
    case 0: return "Disable";
    case 1: return isLx6008(copy_.modelId) ? "Enable" : "DHCP";
    default: return "Bootp";
    }
}

std::optional<std::string> ModifyIpForm::accept() {
    // The mode word changes only when the Auto IP item is ticked.
    if (ticked(ModifyIpItem::AutoIp)) {
        if (isLx6008(copy_.modelId)) {
            copy_.ipConfigMode = modeButton_ == 1 ? (copy_.ipConfigMode | 1u) : (copy_.ipConfigMode & ~1u);
        } else {
            // Only the low two bits are replaced and the higher ones kept: mode 0x5 with button 2
            // becomes 0x6.
            const uint32_t lowBits = modeButton_ == 1 ? 1u : modeButton_ == 2 ? 2u : 0u;
            copy_.ipConfigMode = (copy_.ipConfigMode & ~3u) | lowBits;
        }
    }
    // Each address is written before it is checked, so on a refusal the copy already holds it and
    // every earlier one, and none of the later ones.
    for (size_t i = 0; i < kAddressFields.size(); ++i) {
        copy_.*kAddressFields[i].field = addresses_[i];
        // A hidden field (DNS 2 on the LX6008 family) cannot be corrected, so it is not refused.
        const bool hidden = i == static_cast<size_t>(ModifyIpItem::Dns2) && !showsDns2();
        if (!hidden && isBroadcastOrMulticast(addresses_[i])) return kAddressFields[i].refusal;
    }
    return std::nullopt;
}

}  // namespace ksw
