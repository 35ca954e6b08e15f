// The simulated switch's settings block, kept through the very item accessors the program
// uses, so that a block the program edits is read back here by the same layout.

#include "sim/switch_block.h"

#include <variant>

#include "config/block_layout.h"
#include "config/generations.h"

namespace ksw {

namespace {

const ConfigGeneration* generationOf(int row) {
    if (row < 0 || row >= static_cast<int>(configGenerationTable().size())) return nullptr;
    return &configGenerationTable()[static_cast<size_t>(row)];
}

// Rows 2 to 4 keep the location in the 30-character item 17; row 5 and the KSW rows in 187.
int locationItem(const ConfigGeneration& g) {
    return g.hasItem(item::Location) ? item::Location : item::OldLocation;
}

// What an LX6008 holds after its first start, so that an exported file reads like a real
// switch's and every value lies inside the range its importer accepts: the usual spanning-tree
// timers and costs, all ports on and auto-negotiating, traffic warnings at 80% for 10 s.
void writeLx6008Defaults(const ConfigGeneration& g, std::vector<uint8_t>& block) {
    g.setItem(item::UserName, block, std::string_view{"admin"});
    g.setItem(item::Community, block, std::string_view{"public"});
    g.setItem(item::MailServer, block, std::string_view{"smtp.plant.example"});
    g.setItem(item::SmtpAccount, block, std::string_view{"switch"});  // rows 3 to 5
    g.setItem(item::HelloTime, block, 2u);                            // seconds; the block counts hundredths
    g.setItem(item::MaxAge, block, 20u);
    g.setItem(item::ForwardDelay, block, 15u);
    g.setItem(item::BridgeId, block, 32768u);
    g.setItem(item::Redundancy, block, 0u);
    for (int n = 1; n <= 8; ++n) {
        g.setItem(item::portSetting(n, 0), block, 0u);  // 0: enabled
        g.setItem(item::portSetting(n, 1), block, 0u);  // MDI auto
        g.setItem(item::portSetting(n, 2), block, 0u);  // speed auto
        g.setItem(item::stpEnable(n), block, 1u);
        g.setItem(item::stpPortId(n), block, 128u);
        g.setItem(item::stpPathCost(n), block, 19u);
        g.setItem(item::emailThreshold(n), block, 80u);  // %
        g.setItem(item::emailDuration(n), block, 10u);   // s
        g.setItem(item::relayThreshold(n), block, 80u);  // row 5
        g.setItem(item::relayDuration(n), block, 10u);
    }
}

void writeBlockItems(const ConfigGeneration& g, const SimDeviceConfig& config, std::vector<uint8_t>& block) {
    for (const auto& [id, value] : config.blockItems) {
        if (const auto* number = std::get_if<uint32_t>(&value))
            g.setItem(id, block, *number);
        else
            g.setItem(id, block, std::get<std::string>(value));
    }
}

}  // namespace

void initSwitchState(const SimDeviceConfig& config, SimSwitchState& state) {
    DeviceRecord identity;
    identity.modelId = config.modelId;
    identity.firmwareVersion = config.firmwareVersion;
    auto rows = selectGenerations(identity);
    state.smtpPassword = config.smtpPassword;
    if (rows.empty()) return;
    state.generationRow = rows.front()->row;
    state.block.assign(rows.front()->blockSize(), 0);
    // A switch's block holds valid encodings throughout: its blank-padded names and passwords
    // are blanks, not NULs, so a block exported and imported again comes back unchanged.
    const ConfigGeneration& g = *rows.front();
    if (g.layout) {
        for (const BlockItem& it : g.layout->items())
            if (it.encoding == Encoding::BlankPadded) g.setItem(it.id, state.block, std::string_view{});
    }
    writeNetworkItems(state, networkSettingsOf(config), isLx6008(config.modelId));
    g.setItem(item::Name, state.block, config.name);
    g.setItem(locationItem(g), state.block, config.location);
    g.setItem(item::SmtpPassword, state.block, config.smtpPassword);
    if (isLx6008(config.modelId)) writeLx6008Defaults(g, state.block);
    writeBlockItems(g, config, state.block);
}

void writeNetworkItems(SimSwitchState& state, const NetworkSettings& s, bool lx6008) {
    const ConfigGeneration* g = generationOf(state.generationRow);
    if (!g) return;
    if (lx6008) {
        g->setItem(item::Lx6008Dhcp, state.block, s.ipConfigMode & 1);
    } else {
        g->setItem(item::AutoIpMode, state.block, (s.ipConfigMode & 1) ? 1u : (s.ipConfigMode & 2) ? 2u : 0u);
    }
    g->setItem(item::IpAddress, state.block, s.ipAddr);
    g->setItem(item::Netmask, state.block, s.netmask);
    g->setItem(item::Gateway, state.block, s.gateway);
    g->setItem(item::Dns1, state.block, s.dns1);
    if (!lx6008) g->setItem(item::Dns2, state.block, s.dns2);
}

void applyBlock(SimSwitchState& state, SimDeviceConfig& config) {
    const ConfigGeneration* g = generationOf(state.generationRow);
    if (!g) return;
    const std::vector<uint8_t>& b = state.block;
    g->getItem(item::IpAddress, b, config.ip);
    g->getItem(item::Netmask, b, config.netmask);
    g->getItem(item::Gateway, b, config.gateway);
    g->getItem(item::Dns1, b, config.dns1);
    uint32_t mode = 0;
    if (isLx6008(config.modelId)) {
        if (g->getItem(item::Lx6008Dhcp, b, mode)) config.ipConfigMode = (config.ipConfigMode & ~1u) | (mode & 1);
    } else {
        g->getItem(item::Dns2, b, config.dns2);
        if (g->getItem(item::AutoIpMode, b, mode))
            config.ipConfigMode = (config.ipConfigMode & ~3u) | (mode == 1 ? 1u : mode == 2 ? 2u : 0u);
    }
    g->getItem(item::Name, b, config.name);
    g->getItem(locationItem(*g), b, config.location);
    g->getItem(item::SmtpPassword, b, state.smtpPassword);
}

void storeSmtpPassword(SimSwitchState& state, const std::string& text) {
    state.smtpPassword = text;
    if (const ConfigGeneration* g = generationOf(state.generationRow))
        g->setItem(item::SmtpPassword, state.block, text);
}

}  // namespace ksw
