#pragma once
// The logic of the "Modify IP Address" dialog: which boxes start ticked, which controls are
// shown and enabled, and the validation of OK. The dialog edits a by-value copy of a record;
// the widget only renders this state.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "discovery/device_record.h"

namespace ksw {

// The change items, in the order the OK check reads their fields.
enum class ModifyIpItem { IpAddress, Netmask, Gateway, Dns1, Dns2, AutoIp };
constexpr size_t kModifyIpAddressFields = 5;  // every item but AutoIp has an address field

// First byte 224-239 (multicast) or last byte 255 (broadcast). The address is in network order.
bool isBroadcastOrMulticast(uint32_t address);

class ModifyIpForm {
public:
    ModifyIpForm(DeviceRecord& copy, uint64_t changeMask);

    // Import mode shows the explanatory icon and text.
    void setImportMode(bool on) { importMode_ = on; }
    bool importMode() const { return importMode_; }

    // What the dialog shows.
    std::string modelText() const;
    std::string macText() const;
    std::string serialText() const;
    bool showsDns2() const;   // hidden for the LX6008 family
    bool showsBootp() const;  // hidden for the LX6008 family and type code 0x88
    std::string modeButtonText(int button) const;  // "Disable", "DHCP" or "Enable", "Bootp"

    // State the controls exchange.
    bool ticked(ModifyIpItem item) const { return ticks_[static_cast<size_t>(item)]; }
    void setTicked(ModifyIpItem item, bool on) { ticks_[static_cast<size_t>(item)] = on; }
    int modeButton() const { return modeButton_; }
    void setModeButton(int button) { modeButton_ = button; }
    // Address fields, network order; they start with the record's values.
    uint32_t address(ModifyIpItem item) const { return addresses_.at(static_cast<size_t>(item)); }
    void setAddress(ModifyIpItem item, uint32_t value) { addresses_.at(static_cast<size_t>(item)) = value; }

    // Enabled states: the mode buttons follow "AUTOIP", each field its own box.
    bool modeButtonsEnabled() const { return ticked(ModifyIpItem::AutoIp); }
    bool fieldEnabled(ModifyIpItem item) const { return ticked(item); }

    // OK: writes the mode (when "AUTOIP" is ticked) and every address field into the copy,
    // checking each address right after it is written. Returns the message of the first
    // refused address (the dialog stays open), or nothing when the dialog may close.
    std::optional<std::string> accept();

private:
    DeviceRecord& copy_;
    bool importMode_ = false;
    std::array<bool, 6> ticks_{};
    int modeButton_ = 0;
    std::array<uint32_t, kModifyIpAddressFields> addresses_{};
};

}  // namespace ksw
