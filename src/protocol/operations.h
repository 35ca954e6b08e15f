#pragma once
// The operations on a switch, each one connection: open, log in as "admin" (all but the
// information query), run the commands in their fixed order, close. Results are the small
// integers of the command channel: 0 success, -1 failure, and the extra codes named below.
//
// Every operation takes the time-outs (tests shorten them) and an optional cancel token that
// another thread may use to end it early (it then returns -1). The caller pins the path to
// the device around the operation, except for the flows that take a whole DeviceContext
// (ChangePassword, UnlockDevice, fetchInfoOnSelection), which pin it through its pinner.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/generations.h"
#include "discovery/device_record.h"
#include "protocol/channel.h"
#include "protocol/device_context.h"
#include "protocol/result_codes.h"

namespace ksw {

constexpr size_t kInfoTextMax = 1023;
// What the operator is told when a switch cannot be reached or refuses an operation.
// The local file of an export or import could not be written or read (not the device's fault).
constexpr int kFileError = -5;
// The largest configuration file read for an import. A real one is tens of KiB; the cap keeps
// a wrong file (a disk image, a recording) from being read into memory.
constexpr uint64_t kMaxConfigFileSize = 4 << 20;
inline constexpr const char* kNotAccessibleText = "Your IP address is not accessable for this Kestrelwire Server.";
// Longest configuration text a switch may announce for CMD_EXPORT_FILE; a longer one is
// refused before any of it is written.
constexpr uint64_t kExportTextMax = 16 * 1024 * 1024;

// --- operations ----------------------------------------------------------------------------

// Extended-protocol switch: CMD_GET_INFO without a login, into record.infoText.
int GetInfoText(DeviceRecord& record, const ChannelTimeouts& timeouts = {}, CancelToken* cancel = nullptr);

// Logs in with record.password; for a short-answer switch reads the settings block of its
// generation into block (readBlockForApply; resized to the block size, left empty when no
// generation serves the device) and takes the address mode and the name servers from it
// (takeNetworkItemsFromBlock), so that an edit starts from the switch's own values.
int ReadNetworkSettings(DeviceRecord& record, std::vector<uint8_t>& block,
                        const ChannelTimeouts& timeouts = {}, CancelToken* cancel = nullptr);

// What a short-answer switch's settings block says of the settings a search learns only from a
// long information answer: the address mode (item 7 on the LX6008 family, else item 446) into
// the mode bits of record.ipConfigMode (its other bits kept), the first name server (item 9)
// and, outside the LX6008 family, the second (item 10).
void takeNetworkItemsFromBlock(const ConfigGeneration& row, std::span<const uint8_t> block, DeviceRecord& record);

// On a logged-in channel: CMD_GET_BLOCK into block (the row's size), then CMD_GET_SMTP_PASSWORD,
// whose answer replaces the block's item 151: the switch keeps its SMTP password apart, and the
// block's copy of it may be stale or empty, so the apply sequence would otherwise send that back
// with CMD_PUT_SMTP_PASSWORD. When the switch does not tell its SMTP password, item 151 stays as
// the block has it. A generation whose block has no item 151 is not asked.
int readBlockForApply(CommandChannel& channel, const ConfigGeneration& row, const DeviceRecord& device,
                      std::span<uint8_t> block);

// Connects to the device as it is now (current: its address, and its password for the login);
// an extended-protocol switch gets CMD_SET_NETWORK with the target's settings (0, or 1 when
// the switch dropped the connection instead of answering); a short-answer switch gets
// ApplySettingsBlock with the target, the block ReadNetworkSettings read and current's
// password.
int ApplyNetworkSettings(const DeviceRecord& current, DeviceRecord& target, std::vector<uint8_t>& block,
                         const ChannelTimeouts& timeouts = {}, CancelToken* cancel = nullptr);

// On a logged-in channel, for each generation serving the target: writes its network settings
// into the block, then CMD_PUT_BLOCK, CMD_SET_PASSWORD from currentPassword to the target's
// password, CMD_PUT_SMTP_PASSWORD with the block's item 151 and CMD_SAVE, stopping at the
// first failure. target.password holds the target's password after a full success (the one the
// switch now answers to), and currentPassword after a failure.
int ApplySettingsBlock(CommandChannel& channel, DeviceRecord& target, std::span<uint8_t> block,
                       std::string_view currentPassword);

// Pins the path; logs in with oldPassword, CMD_SET_PASSWORD to newPassword, CMD_SAVE. On
// success record.password becomes newPassword and flags bit 0 tells whether it is non-empty;
// once the login worked, record.password holds oldPassword whatever follows.
int ChangePassword(DeviceRecord& record, std::string_view oldPassword, std::string_view newPassword,
                   const DeviceContext& context, CancelToken* cancel = nullptr);

// Pins the path and logs in with the typed password; on success stores it (at most 16
// characters) in record.password, which is left as it was otherwise.
int UnlockDevice(DeviceRecord& record, std::string_view typedPassword, const DeviceContext& context,
                 CancelToken* cancel = nullptr);

// The information text fetch of the device list's selection handling: for an extended-protocol
// switch, GetInfoText with the path pinned around it. Nothing when the text arrived (or the
// device is of another kind, which carries its details in its record); the operator's
// "Can not connect to the device !" text when it did not.
std::optional<std::string> fetchInfoOnSelection(DeviceRecord& record, const DeviceContext& context);

// Logs in with record.password and sends CMD_SET_FLAG with the two values.
int SetDeviceFlag(const DeviceRecord& record, uint32_t first, uint32_t second,
                  const ChannelTimeouts& timeouts = {}, CancelToken* cancel = nullptr);

// Logs in with record.password and sends CMD_SET_DEFAULT or CMD_CLEAR_NOVA30 (any other code
// fails without connecting).
int SendPlainCommand(const DeviceRecord& record, uint8_t code,
                     const ChannelTimeouts& timeouts = {}, CancelToken* cancel = nullptr);

// --- commands on an open, logged-in channel (the configuration export and import) ----------

// CMD_GET_BLOCK into block, whose size is the generation's block size: an answer that announces
// another length is refused (-1), so that no block of a foreign layout is ever edited or sent
// back.
int readSettingsBlock(CommandChannel& channel, std::span<uint8_t> block);
int putSettingsBlock(CommandChannel& channel, std::span<const uint8_t> block);
int saveSettings(CommandChannel& channel);
int setPassword(CommandChannel& channel, uint16_t serialNo, std::string_view current, std::string_view newPassword);
int putSmtpPassword(CommandChannel& channel, uint16_t serialNo, std::string_view loginPassword,
                    std::string_view text);
// The deciphered SMTP password (at most 45 characters) into text; text is cleared first.
int getSmtpPassword(CommandChannel& channel, uint16_t serialNo, std::string_view loginPassword, std::string& text);
// CMD_GET_MODULE_WORDS into record.ext726A and record.ext726B.
int readModuleWords(CommandChannel& channel, DeviceRecord& record);
// CMD_SET_NETWORK: 0 acknowledged; 1 when the switch reset the connection instead (after the
// pause the switch needs to take its new address); -1 otherwise.
int setNetwork(CommandChannel& channel, const NetworkSettings& settings);

// CMD_EXPORT_FILE into the file at path, each LF stored as CR LF. The file appears only when
// the whole text has arrived and been written; a failure leaves whatever was at path before.
// kFileError (with *fileError set to errno) when the file cannot be created (nothing is sent
// then) or written.
int exportFileTo(CommandChannel& channel, const std::filesystem::path& path, int* fileError = nullptr);

// CMD_IMPORT_FILE with the file at path (sent as raw bytes) and the network settings of the
// header. 0 accepted; -2 invalid settings, with the function's name in *function; -4 no final
// answer within its time-out; -1 any other failure (a file that cannot be opened is also
// reported to the operator).
int importFileFrom(CommandChannel& channel, const std::filesystem::path& path, const NetworkSettings& settings,
                   std::string* function = nullptr);

}  // namespace ksw
