// The simulated switch's settings block, kept through the very item accessors the program
// uses, so that a block the program edits is read back here by the same layout.

#include "sim/switch_block.h"

#include "config/block_layout.h"
#include "config/generations.h"

namespace ksw {

namespace {

const ConfigGeneration* generationOf(int row) {
    if (row < 0 || row >= static_cast<int>(configGenerationTable().size())) return nullptr;
    return &configGenerationTable()[static_cast<size_t>(row)];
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
    writeNetworkItems(state, NetworkSettings{config.ip, config.netmask, config.gateway, config.dns1, config.dns2,
                                             config.ipConfigMode},
                      isLx6008(config.modelId));
    g.setItem(item::Name, state.block, config.name);
    g.setItem(item::Location, state.block, config.location);
    g.setItem(item::SmtpPassword, state.block, config.smtpPassword);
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
    g->getItem(item::Location, b, config.location);
    g->getItem(item::SmtpPassword, b, state.smtpPassword);
}

void storeSmtpPassword(SimSwitchState& state, const std::string& text) {
    state.smtpPassword = text;
    if (const ConfigGeneration* g = generationOf(state.generationRow))
        g->setItem(item::SmtpPassword, state.block, text);
}

}  // namespace ksw
