/*
 * Applies one configuration file to a list of devices, one device per step, so that a dialog timer
 * can drive the run. Each device gets an entry sharing the path. tick moves the current entry from
 * Waiting to Importing on one call and does the blocking work on the next. A switch's file is read
 * and previewed, the whole run stops on a format problem, network changes are confirmed through
 * the prompts, and the file is applied through ImportOperations with the path pinned. Video
 * servers first need a login prompt. followAppliedImport copies an applied entry's network
 * settings and password back onto the record with the same MAC.
 */
#include "config/transfer/import_driver.h"

#include <cstring>
#include <exception>

#include "config/import_preview.h"
#include "config/transfer/config_transfer.h"
#include "platform/notifier.h"
#include "protocol/frames.h"
#include "protocol/result_codes.h"

namespace ksw {

std::string ImportEntry::progressText() const {
    switch (state) {
        case ImportState::Waiting: return "Wait..";
        case ImportState::Importing: return "Importing...";
        case ImportState::Success: return "Import Success";
        // timedOut is set by importSwitch when the result equals kResultTimedOut.
        case ImportState::Failed: return timedOut ? "Import Timeout" : "Import Fail";
        case ImportState::ModelMismatch: return "Model type mismatch";
        case ImportState::Canceled: return "Import Canceled";
    }
    return {};
}

void followAppliedImport(DeviceRecord& record, const DeviceRecord& applied) {
    // Records are matched by MAC alone; any other record is left untouched.
    if (std::memcmp(record.mac, applied.mac, sizeof record.mac) != 0) return;
    setNetworkSettings(record, networkSettingsOf(applied));
    const std::string password = fieldText(applied.password);
    // An unchanged password leaves the flags alone. Otherwise the protected flag follows whether
    // the new password is empty.
    if (password == fieldText(record.password)) return;
    setFieldText(record.password, password);
    if (password.empty())
        record.flags &= static_cast<uint8_t>(~kFlagPasswordProtected);
    else
        record.flags |= kFlagPasswordProtected;
}

void ChannelImportOperations::pinPath(const DeviceRecord& device) {
    context_.pinner.pin(device.interfaceAddr, device.mac, device.ipAddr);
}

void ChannelImportOperations::unpinPath(const DeviceRecord& device) { context_.pinner.unpin(device.ipAddr); }

int ChannelImportOperations::importSwitch(const DeviceRecord& entry, DeviceRecord& copy,
                                          const std::filesystem::path& path) {
    // No cancel token is passed, so a switch import cannot be cancelled once started.
    return importConfiguration(entry, copy, path, context_.timeouts);
}

int ChannelImportOperations::importVideoServer(const DeviceRecord& device, const std::filesystem::path&) {
    // Returning -1 marks the entry Failed, after the operator has already answered the login
    // prompt.
    notifyError(fieldText(device.modelName) + ": importing into video servers is not supported yet.");
    return -1;
}

ImportDriver::ImportDriver(std::filesystem::path path, const std::vector<DeviceRecord>& devices,
                           ImportPrompts& prompts, ImportOperations& operations)
    : prompts_(prompts), operations_(operations) {
    for (const DeviceRecord& device : devices) entries_.push_back({device, path});
}

bool ImportDriver::tick() {
    // Once formatError_ is set, every later tick returns false and next_ stays on the entry that
    // failed.
    if (formatError_ || next_ >= entries_.size()) return false;
    ImportEntry& entry = entries_[next_];
    // The first tick of an entry only shows Importing and returns true so the dialog can redraw.
    // runToEnd therefore takes two ticks per entry.
    if (entry.state == ImportState::Waiting) {
        entry.state = ImportState::Importing;
        return true;
    }
    try {
        importEntry(entry);
    } catch (const std::exception& e) {
        // The dialog's timer calls this: nothing may escape into the event loop. An
        // unexpected failure (out of memory) fails this device only.
        entry.state = ImportState::Failed;
        notifyError(std::string("Import Process Fail: ") + e.what());
    }
    // On a format error, next_ is not advanced, so that entry stays current and is shown as
    // Waiting.
    if (!formatError_) ++next_;
    return !formatError_ && next_ < entries_.size();
}

void ImportDriver::runToEnd() {
    while (tick()) {
    }
}

void ImportDriver::importEntry(ImportEntry& entry) {
    if (isVideoServerByType(entry.device.modelId))
        importVideoServer(entry);
    else
        importSwitch(entry);
}

void ImportDriver::importVideoServer(ImportEntry& entry) {
    std::optional<VideoLogin> login = prompts_.askVideoLogin(entry.device);
    // An empty answer means the operator cancelled; nothing is sent to the device.
    if (!login) {
        entry.state = ImportState::Canceled;
        return;
    }
    setFieldText(entry.device.videoUser, login->user);
    setFieldText(entry.device.videoPassword, login->password);
    entry.state = operations_.importVideoServer(entry.device, entry.path) == 0 ? ImportState::Success
                                                                                : ImportState::Failed;
}

void ImportDriver::importSwitch(ImportEntry& entry) {
    const ImportFile file = readImportFile(entry.path);
    // The file is read and previewed again for every entry. With a read problem, the content is
    // empty and the preview's outcome is not used.
    ImportPreview preview = previewImport(entry.device, file.content);
    if (file.problem != ImportFile::Problem::None || preview.outcome == PreviewOutcome::FormatError) {
        // The rest of the run would meet the same file: it stops here, this entry included.
        entry.state = ImportState::Waiting;
        formatError_ = true;
        notifyError(file.problem == ImportFile::Problem::None ? "File format error." : file.message);
        return;
    }
    if (preview.outcome == PreviewOutcome::ModelMismatch) {
        notifyError("Model type mismatch !");
        entry.state = ImportState::ModelMismatch;
        return;
    }
    // The VLAN removal notice is only a warning; the import continues.
    if (preview.removesEveryVlan) notifier().notify({MessageIcon::Warning, {}, vlanRemovalText(entry.device)});
    // The path is pinned before the confirmation prompt, so a declined prompt still passes through
    // the Unpin destructor.
    operations_.pinPath(entry.device);
    // Unpinned on every way out, a throw included.
    struct Unpin {
        ImportOperations& operations;
        const DeviceRecord& device;
        ~Unpin() { operations.unpinPath(device); }
    } unpin{operations_, entry.device};
    // The operator is asked only when the preview changes some group; declining sends nothing and
    // marks the entry Canceled.
    if (preview.changeMask != 0 && !prompts_.confirmNetworkChanges(entry.device, preview.copy, preview.changeMask)) {
        entry.state = ImportState::Canceled;
    } else {
        const int result = operations_.importSwitch(entry.device, preview.copy, entry.path);
        entry.state = result == 0 ? ImportState::Success : ImportState::Failed;
        entry.timedOut = result == kResultTimedOut;
        // The applied copy is kept only on success, for followAppliedImport.
        if (result == 0) entry.applied = preview.copy;
    }
}

}  // namespace ksw
