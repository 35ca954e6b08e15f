/*
 * Runs each switch operation over its own CommandChannel: it opens the connection, logs in with a
 * password cut to kPasswordMax, then sends the commands in order and returns -1 at the first
 * failure. Reading and applying share the settings block: ReadNetworkSettings fills it one
 * generation at a time through readBlockForApply and takeNetworkItemsFromBlock, and
 * ApplySettingsBlock later writes the edited network items into that same block before sending it.
 * The password flows hold a ScopedPin declared before the channel, so the channel is destroyed
 * first and closes while the path is still pinned.
 */
#include "protocol/operations.h"

#include "protocol/command_rules.h"
#include "protocol/frames.h"

namespace ksw {

namespace {

// A longer password is truncated without notice, and a shorter one passes through unchanged.
std::string cutPassword(std::string_view password) { return std::string(password.substr(0, kPasswordMax)); }

// Opens the connection to the record's address and logs in with password.
int openAndLogin(CommandChannel& channel, const DeviceRecord& record, std::string_view password) {
    // Login is tried only on an open connection; any nonzero result from OpenConnection becomes
    // -1, while Login's own result is returned as it is.
    if (OpenConnection(channel, record.ipAddr) != 0) return -1;
    return Login(channel, kAdminUser, password);
}

// Item 446 holds 0 off, 1 DHCP, 2 BOOTP; the settings word carries them as bits 0 and 1.
uint32_t autoIpModeOf(uint32_t ipConfigMode) {
    // Bit 0 wins when both bits are set: ipConfigMode 3 gives 1 (DHCP), 2 gives 2 (BOOTP), and 0
    // gives 0.
    if (ipConfigMode & 1) return 1;
    if (ipConfigMode & 2) return 2;
    return 0;
}

// The LX6008 family has only a DHCP on/off item (bit 0) and no second name server, so item 446 and
// the Dns2 item are never written into its block.
void writeNetworkItems(const ConfigGeneration& row, const DeviceRecord& target, std::span<uint8_t> block) {
    if (isLx6008(target.modelId)) {
        row.setItem(item::Lx6008Dhcp, block, target.ipConfigMode & 1);
    } else {
        row.setItem(item::AutoIpMode, block, autoIpModeOf(target.ipConfigMode));
    }
    row.setItem(item::IpAddress, block, target.ipAddr);
    row.setItem(item::Netmask, block, target.netmask);
    row.setItem(item::Gateway, block, target.gateway);
    row.setItem(item::Dns1, block, target.dns1);
    if (!isLx6008(target.modelId)) row.setItem(item::Dns2, block, target.dns2);
}

}  // namespace

int GetInfoText(DeviceRecord& record, const ChannelTimeouts& timeouts, CancelToken* cancel) {
    CommandChannel channel(timeouts, cancel);
    // No login here: the information query only needs an open connection.
    if (OpenConnection(channel, record.ipAddr) != 0) return -1;
    std::string text;
    // Each piece of the length-prefixed answer is appended in order; returning true lets the read
    // go on.
    auto collect = [&](std::span<const uint8_t> piece) {
        text.append(piece.begin(), piece.end());
        return true;
    };
    if (readLengthPrefixed(channel, {CMD_GET_INFO, kInfoTextMax, false}, collect) < 0) return -1;
    // record.infoText changes only after the whole read succeeded, so a failed read leaves the old
    // text.
    setFieldText(record.infoText, text, kInfoTextMax);
    return 0;
}

int ReadNetworkSettings(DeviceRecord& record, std::vector<uint8_t>& block, const ChannelTimeouts& timeouts,
                        CancelToken* cancel) {
    CommandChannel channel(timeouts, cancel);
    if (openAndLogin(channel, record, fieldText(record.password)) != 0) return -1;
    // Only protocol 0 has a settings block; any other protocol returns success right after the
    // login and leaves block as the caller passed it.
    if (record.protocol != 0) return 0;
    // When selectGenerations yields nothing, the caller gets an empty block.
    block.clear();
    for (const ConfigGeneration* row : selectGenerations(record)) {
        // Each generation's read replaces the previous one, so block ends up sized and filled for
        // the last generation.
        block.assign(row->blockSize(), 0);
        if (readBlockForApply(channel, *row, record, block) != 0) return -1;
        takeNetworkItemsFromBlock(*row, block, record);
    }
    return 0;
}

void takeNetworkItemsFromBlock(const ConfigGeneration& row, std::span<const uint8_t> block, DeviceRecord& record) {
    const bool lx6008 = isLx6008(record.modelId);
    row.getItem(item::Dns1, block, record.dns1);
    if (!lx6008) row.getItem(item::Dns2, block, record.dns2);
    uint32_t mode = 0;
    if (lx6008) {
        // Only bit 0 of the record's mode is replaced: a read value of 1 over a stored mode of 2
        // gives (2 & ~1) | 1 = 3.
        if (row.getItem(item::Lx6008Dhcp, block, mode)) record.ipConfigMode = (record.ipConfigMode & ~1u) | (mode & 1);
    } else if (row.getItem(item::AutoIpMode, block, mode) && mode <= 2) {
        // 0 off, 1 DHCP, 2 BOOTP: bits 0 and 1 of the settings word.
        record.ipConfigMode = (record.ipConfigMode & ~3u) | (mode == 1 ? 1u : mode == 2 ? 2u : 0u);
    }
}

int readBlockForApply(CommandChannel& channel, const ConfigGeneration& row, const DeviceRecord& device,
                      std::span<uint8_t> block) {
    if (readSettingsBlock(channel, block) != 0) return -1;
    std::string smtp;
    // A generation without an SMTP password (the first LX6008 firmware) is not asked for one.
    if (!row.getItem(item::SmtpPassword, block, smtp)) return 0;
    // If the switch does not answer, that is not a failure: the block keeps its own item 151, and
    // the function still returns 0.
    if (getSmtpPassword(channel, device.serialNo, fieldText(device.password), smtp) == 0)
        row.setItem(item::SmtpPassword, block, smtp);
    return 0;
}

int ApplyNetworkSettings(const DeviceRecord& current, DeviceRecord& target, std::vector<uint8_t>& block,
                         const ChannelTimeouts& timeouts, CancelToken* cancel) {
    const std::string password = fieldText(current.password);
    CommandChannel channel(timeouts, cancel);
    if (openAndLogin(channel, current, password) != 0) return -1;
    // Protocol 1 ignores block and returns setNetwork's 0, 1 or -1 unchanged; every other protocol
    // takes the block path.
    if (current.protocol == 1) return setNetwork(channel, networkSettingsOf(target));
    return ApplySettingsBlock(channel, target, block, password);
}

int ApplySettingsBlock(CommandChannel& channel, DeviceRecord& target, std::span<uint8_t> block,
                       std::string_view currentPassword) {
    const std::string current = cutPassword(currentPassword);
    for (const ConfigGeneration* row : selectGenerations(target)) {
        // A block shorter than this generation's layout is refused before anything is sent for
        // that generation.
        if (block.size() < row->blockSize()) return -1;
        // rowBlock is a view into the caller's block, so the network items written here stay in
        // the caller's buffer.
        std::span<uint8_t> rowBlock = block.first(row->blockSize());
        writeNetworkItems(*row, target, rowBlock);
        if (putSettingsBlock(channel, rowBlock) != 0) return -1;
        // The wanted password is read before target.password is overwritten with current; if any
        // later step fails, the record then holds current, as the header states.
        const std::string wanted = fieldText(target.password);
        setFieldText(target.password, current);
        if (setPassword(channel, target.serialNo, current, wanted) != 0) return -1;
        // The SMTP password is keyed with the password this connection logged in with.
        std::string smtp;
        row->getItem(item::SmtpPassword, rowBlock, smtp);
        // The SMTP password is sent keyed with current, the login password, and not with wanted.
        if (putSmtpPassword(channel, target.serialNo, current, smtp) != 0) return -1;
        if (saveSettings(channel) != 0) return -1;
        // The switch now answers to the new password; the record follows it so that the next
        // operation can log in.
        setFieldText(target.password, wanted);
    }
    return 0;
}

int ChangePassword(DeviceRecord& record, std::string_view oldPassword, std::string_view newPassword,
                   const DeviceContext& context, CancelToken* cancel) {
    const std::string oldText = cutPassword(oldPassword);
    const std::string newText = cutPassword(newPassword);
    ScopedPin path(context.pinner, record.interfaceAddr, record.mac, record.ipAddr);
    CommandChannel channel(context.timeouts, cancel);  // closed before the path goes
    if (openAndLogin(channel, record, oldText) != 0) return -1;
    // This is set right after a successful login, so a failed CMD_SET_PASSWORD or CMD_SAVE leaves
    // the record holding the old password.
    setFieldText(record.password, oldText);
    if (setPassword(channel, record.serialNo, oldText, newText) != 0 || saveSettings(channel) != 0) return -1;
    setFieldText(record.password, newText);
    // An empty new password clears the protected flag, and any other value sets it.
    if (newText.empty()) {
        record.flags &= static_cast<uint8_t>(~kFlagPasswordProtected);
    } else {
        record.flags |= kFlagPasswordProtected;
    }
    return 0;
}

int UnlockDevice(DeviceRecord& record, std::string_view typedPassword, const DeviceContext& context,
                 CancelToken* cancel) {
    const std::string typed = cutPassword(typedPassword);
    ScopedPin path(context.pinner, record.interfaceAddr, record.mac, record.ipAddr);
    CommandChannel channel(context.timeouts, cancel);
    if (openAndLogin(channel, record, typed) != 0) return -1;
    // The record changes only when the login succeeded.
    setFieldText(record.password, typed);
    return 0;
}

std::optional<std::string> fetchInfoOnSelection(DeviceRecord& record, const DeviceContext& context) {
    // Only protocol 1 fetches here; every other kind returns nothing without connecting.
    if (record.protocol != 1) return std::nullopt;
    int result = -1;
    {
        ScopedPin path(context.pinner, record.interfaceAddr, record.mac, record.ipAddr);
        result = GetInfoText(record, context.timeouts);
    }
    if (result == 0) return std::nullopt;
    return connectFailureText(record);
}

int SetDeviceFlag(const DeviceRecord& record, uint32_t first, uint32_t second, const ChannelTimeouts& timeouts,
                  CancelToken* cancel) {
    CommandChannel channel(timeouts, cancel);
    if (openAndLogin(channel, record, fieldText(record.password)) != 0) return -1;
    return exchangeAck(channel, buildSetFlagFrame(first, second));
}

int SendPlainCommand(const DeviceRecord& record, uint8_t code, const ChannelTimeouts& timeouts,
                     CancelToken* cancel) {
    // The code is checked before any connection is opened.
    if (code != CMD_SET_DEFAULT && code != CMD_CLEAR_NOVA30) return -1;
    CommandChannel channel(timeouts, cancel);
    if (openAndLogin(channel, record, fieldText(record.password)) != 0) return -1;
    return exchangeAck(channel, buildPlainCommandFrame(code));
}

}  // namespace ksw
