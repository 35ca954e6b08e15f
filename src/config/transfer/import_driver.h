#pragma once
// The logic of the "Import Configuration" dialog: one configuration file applied to each
// selected device in list order. For a switch the driver checks the file's header and model
// name, lets the operator confirm the network settings the file would give it (the Modify IP
// dialog in import mode), pins the path and runs the import. The dialog calls tick() from its
// timer and renders entries(); the command line drives the same class.
//
//   ImportDriver driver(path, selectedDevices, prompts, operations);
//   while (driver.tick()) redraw(driver.entries());

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "discovery/device_record.h"
#include "protocol/channel.h"
#include "protocol/device_context.h"

namespace ksw {

enum class ImportState {
    Waiting = 0,        // "Wait.."
    Importing = 1,      // "Importing..."
    Success = 2,        // "Import Success"
    Failed = 3,         // "Import Fail", or "Import Timeout"
    ModelMismatch = 4,  // "Model type mismatch"
    Canceled = 5,       // "Import Canceled"
};

struct ImportEntry {
    DeviceRecord device;  // the device as it was when the command started
    std::filesystem::path path;
    ImportState state = ImportState::Waiting;
    bool timedOut = false;  // Failed because the switch did not answer in time
    // A switch that took the file: the copy sent with it, whose network settings the switch
    // now has (the caller's record of the device may follow them).
    std::optional<DeviceRecord> applied{};

    std::string progressText() const;
};

struct VideoLogin {
    std::string user;
    std::string password;
};

// The questions a run asks the operator; the dialog answers with its dialogs, the command
// line from its options.
class ImportPrompts {
public:
    virtual ~ImportPrompts() = default;
    // The Modify IP dialog in import mode on copy, the boxes of changeMask ticked. True on OK
    // (copy then holds the settings to send), false on Cancel.
    virtual bool confirmNetworkChanges(const DeviceRecord& device, DeviceRecord& copy, uint64_t changeMask) = 0;
    // The video server login dialog; nothing on Cancel.
    virtual std::optional<VideoLogin> askVideoLogin(const DeviceRecord& device) = 0;
};

// What a run does to a device.
class ImportOperations {
public:
    virtual ~ImportOperations() = default;
    virtual void pinPath(const DeviceRecord& device) = 0;
    virtual void unpinPath(const DeviceRecord& device) = 0;
    // importConfiguration: 0, -4 time-out, anything else a failure.
    virtual int importSwitch(const DeviceRecord& entry, DeviceRecord& copy, const std::filesystem::path& path) = 0;
    // The video server's parameter upload with the login in device: 0 or a failure.
    virtual int importVideoServer(const DeviceRecord& device, const std::filesystem::path& path) = 0;
};

// The real operations: pinning through the context's pinner and the command channel.
class ChannelImportOperations : public ImportOperations {
public:
    explicit ChannelImportOperations(const DeviceContext& context) : context_(context) {}
    void pinPath(const DeviceRecord& device) override;
    void unpinPath(const DeviceRecord& device) override;
    int importSwitch(const DeviceRecord& entry, DeviceRecord& copy, const std::filesystem::path& path) override;
    // Video servers are not served yet: reported to the operator, and a failure.
    int importVideoServer(const DeviceRecord& device, const std::filesystem::path& path) override;

private:
    DeviceContext context_;
};

// The list's record of a device that took a file follows what the switch now has: the network
// settings sent with the file and the password the switch answers to (the LX6008 files carry
// one), with the lock flag telling whether it is set. Nothing for a record of another device
// (another MAC address).
void followAppliedImport(DeviceRecord& record, const DeviceRecord& applied);

class ImportDriver {
public:
    ImportDriver(std::filesystem::path path, const std::vector<DeviceRecord>& devices, ImportPrompts& prompts,
                 ImportOperations& operations);

    // One step: the next waiting device is marked "Importing..." (so the row can be redrawn
    // before the work), the step after runs its import. False once the run is over.
    bool tick();
    void runToEnd();

    const std::vector<ImportEntry>& entries() const { return entries_; }
    // The run stopped at a file without the header ("File format error."): the entries not
    // yet handled keep "Wait..", and the dialog's OK button stays disabled.
    bool stoppedByFormatError() const { return formatError_; }
    // Every entry was handled: the dialog enables its OK button.
    bool okEnabled() const { return !formatError_ && next_ >= entries_.size(); }

private:
    void importEntry(ImportEntry& entry);
    void importSwitch(ImportEntry& entry);
    void importVideoServer(ImportEntry& entry);

    std::vector<ImportEntry> entries_;
    ImportPrompts& prompts_;
    ImportOperations& operations_;
    size_t next_ = 0;
    bool formatError_ = false;
};

}  // namespace ksw
