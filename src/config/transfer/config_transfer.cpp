#include "config/transfer/config_transfer.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/format.h"
#include "config/config_export.h"
#include "config/generations.h"
#include "config/import_errors.h"
#include "config/import_preview.h"
#include "config/value_lookup.h"
#include "platform/notifier.h"
#include "platform/safe_file.h"
#include "protocol/operations.h"
#include "protocol/frames.h"

namespace ksw {
namespace {

constexpr const char* kImportFailText = "Import Process Fail.";

// The generations that serve an old-kind switch with a file format; empty when none does.
std::vector<const ConfigGeneration*> fileGenerations(const DeviceRecord& device) {
    std::vector<const ConfigGeneration*> rows = selectGenerations(device);
    for (const ConfigGeneration* row : rows)
        if (!row->hasFileFormat()) return {};
    return rows;
}

int openAndLogin(CommandChannel& channel, const DeviceRecord& device) {
    if (OpenConnection(channel, device.ipAddr) != 0) return -1;
    return Login(channel, kAdminUser, fieldText(device.password));
}

void notifyPlain(const std::string& text) { notifier().notify({MessageIcon::None, {}, text}); }

// One generation's export: block, (KSW-726) administrator password and module words, SMTP
// password, then the file.
int exportRow(CommandChannel& channel, const ConfigGeneration& row, DeviceRecord& device,
              const std::filesystem::path& path, int* fileError) {
    std::vector<uint8_t> block(row.blockSize(), 0);
    if (readSettingsBlock(channel, block) != 0) return -1;
    if (isKsw726(device.modelId)) {
        row.setItem(item::Password, block, fieldText(device.password));
        if (readModuleWords(channel, device) != 0) return -1;
    }
    // A switch that does not give its SMTP password still gets its file, with that key empty.
    std::string smtp;
    if (getSmtpPassword(channel, device.serialNo, fieldText(device.password), smtp) != 0) smtp.clear();
    setFieldText(device.exportText, smtp);
    return writeConfigFile(path, exportFile(row, device, block), fileError) ? 0 : kFileError;
}

int importExtended(CommandChannel& channel, const DeviceRecord& copy, const std::filesystem::path& path) {
    std::string function;
    const int result = importFileFrom(channel, path, networkSettingsOf(copy), &function);
    if (result == kResultInvalidSettings)
        notifyPlain(formatString("The %s function of the Configuration File has invaild settings !", function.c_str()));
    else if (result == kResultTimedOut)
        notifyPlain("Import Process Timeout.");
    else if (result != 0)
        notifyPlain(kImportFailText);
    return result;
}

// The DNS servers and the address mode that neither the file nor the operator changed keep the
// values of the block (the switch's own, or the file's where it names them): a search learns
// them only from a long information answer, so the record of most switches holds zeros there,
// and sending those would clear the switch's DNS servers and switch off its DHCP.
void keepUnchangedNetworkItems(const ConfigGeneration& row, const DeviceRecord& entry, DeviceRecord& copy,
                               std::span<const uint8_t> block) {
    DeviceRecord fromBlock = copy;
    takeNetworkItemsFromBlock(row, block, fromBlock);
    if (copy.dns1 == entry.dns1) copy.dns1 = fromBlock.dns1;
    if (copy.dns2 == entry.dns2) copy.dns2 = fromBlock.dns2;
    if (copy.ipConfigMode == entry.ipConfigMode) copy.ipConfigMode = fromBlock.ipConfigMode;
}

int importRow(CommandChannel& channel, const ConfigGeneration& row, const DeviceRecord& entry, DeviceRecord& copy,
              ConfigFileText& file) {
    std::vector<uint8_t> block(row.blockSize(), 0);
    // Item 151 then holds the switch's SMTP password, unless the file names a new one.
    if (readBlockForApply(channel, row, entry, block) != 0) return -1;
    // The KSW-726 importer takes the trunk settings only of the ports the switch reports present.
    if (isKsw726(entry.modelId) && readModuleWords(channel, copy) != 0) return -1;
    uint64_t changeMask = 0;
    const uint32_t errors = row.importFile(row, copy, block, file, changeMask);
    if (errors != 0) {
        if (auto message = importErrorMessage(errors)) notifyError(*message);
        return -1;
    }
    keepUnchangedNetworkItems(row, entry, copy, block);
    if (ApplySettingsBlock(channel, copy, block, fieldText(entry.password)) != 0) {
        notifyPlain(kImportFailText);
        return -1;
    }
    return 0;
}

}  // namespace

std::string noFileSupportText(const DeviceRecord& device) {
    return formatString("%s with firmware %s has no configuration file support.", fieldText(device.modelName).c_str(),
                        firmwareText(device.firmwareVersion).c_str());
}

int exportConfiguration(DeviceRecord device, const std::filesystem::path& path, const ChannelTimeouts& timeouts,
                        CancelToken* cancel, int* fileError) {
    const std::vector<const ConfigGeneration*> rows = fileGenerations(device);
    if (device.protocol != 1 && rows.empty()) return kNoFileSupport;
    {
        // A file that cannot be written costs no conversation with the switch.
        SafeFile probe;
        if (!probe.create(path, 0600)) {
            if (fileError) *fileError = probe.error();
            return kFileError;
        }
    }
    CommandChannel channel(timeouts, cancel);
    if (openAndLogin(channel, device) != 0) return -1;
    if (device.protocol == 1) return exportFileTo(channel, path, fileError);
    for (const ConfigGeneration* row : rows)
        if (const int result = exportRow(channel, *row, device, path, fileError); result != 0) return result;
    return 0;
}

std::string fileErrorText(const std::filesystem::path& path, int error) {
    return formatString("Can not write the configuration file %s: %s", path.c_str(), inputProblemText(error).c_str());
}

ExportOutcome runExport(const DeviceRecord& device, const std::filesystem::path& path, const DeviceContext& context) {
    if (isVideoServerByType(device.modelId))
        return {-1, fieldText(device.modelName) + ": exporting from video servers is not supported yet."};
    ExportOutcome outcome;
    int fileError = 0;
    {
        ScopedPin pin(context.pinner, device.interfaceAddr, device.mac, device.ipAddr);
        outcome.result = exportConfiguration(device, path, context.timeouts, nullptr, &fileError);
    }
    if (outcome.result == 0)
        outcome.text = kExportOkText;
    else if (outcome.result == kNoFileSupport)
        outcome.text = noFileSupportText(device);
    else if (outcome.result == kFileError)
        outcome.text = fileErrorText(path, fileError);
    else
        outcome.text = kNotAccessibleText;
    return outcome;
}

int importConfiguration(const DeviceRecord& entry, DeviceRecord& copy, const std::filesystem::path& path,
                        const ChannelTimeouts& timeouts, CancelToken* cancel) {
    const std::vector<const ConfigGeneration*> rows = fileGenerations(entry);
    if (entry.protocol != 1 && rows.empty()) {
        notifyError(noFileSupportText(entry));
        return kNoFileSupport;
    }
    // Nothing of an unreadable file can be applied; sending the device's own block back would
    // report success for an import that did nothing.
    ImportFile read = readImportFile(path);
    if (read.problem != ImportFile::Problem::None) {
        notifyError(read.message);
        return kFileError;
    }
    ConfigFileText file(std::move(read.content));
    CommandChannel channel(timeouts, cancel);
    if (openAndLogin(channel, entry) != 0) return -1;
    if (entry.protocol == 1) return importExtended(channel, copy, path);
    for (const ConfigGeneration* row : rows)
        if (importRow(channel, *row, entry, copy, file) != 0) return -1;
    return 0;
}

ImportFile readImportFile(const std::filesystem::path& path) {
    ImportFile file;
    // The first line first: a file that is no configuration file is not read any further.
    int error = readRegularFile(path, kMaxConfigFileSize, file.content, kHeaderCheckLength);
    if (error == 0 && !file.content.starts_with(kConfigFileHeader.substr(0, kHeaderCheckLength))) {
        file.problem = ImportFile::Problem::NoHeader;
        file.message = "File format error.";
        file.content.clear();
        return file;
    }
    if (error == 0) error = readRegularFile(path, kMaxConfigFileSize, file.content);
    if (error == 0) return file;
    file.problem = ImportFile::Problem::Unreadable;
    const std::string why =
        error == EFBIG ? "it is larger than a configuration file can be (4 MiB)" : inputProblemText(error);
    file.message = formatString("Can not open configuration file %s: %s", path.c_str(), why.c_str());
    return file;
}

}  // namespace ksw
