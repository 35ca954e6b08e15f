#pragma once
// The logic of the password dialogs: the change-password form check, and the one-device
// progress job that runs Change password or Unlock on a worker thread while the dialog polls
// its status word from a 100 ms timer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "discovery/device_record.h"
#include "protocol/device_context.h"
#include "protocol/progress_source.h"

namespace ksw {

// Leading and trailing white space removed, then cut to 16 characters: how typed passwords
// enter the work record.
std::string passwordForWork(std::string_view typed);

// The change-password form's OK: "confirm password mismatch" when the new password and its
// confirmation differ in any byte, nothing when the form may close.
std::optional<std::string> checkPasswordConfirmation(std::string_view newPassword, std::string_view confirmation);

enum class JobStatus : int32_t { Working = 0, Success = 1, Failure = 2 };

// One device's password operation on a worker thread. The device record is the table's own
// (not a copy): the operation writes its password and flags on success. The dialog keeps the
// record untouched while the job lives.
class PasswordJob : public ProgressSource {
public:
    using Operation = std::function<int(DeviceRecord&)>;

    // Change password from oldPassword to newPassword (both as typed: passwordForWork).
    static std::unique_ptr<PasswordJob> changePassword(DeviceRecord& device, std::string_view oldPassword,
                                                       std::string_view newPassword, const DeviceContext& context);
    // Unlock with the typed password (passwordForWork).
    static std::unique_ptr<PasswordJob> unlock(DeviceRecord& device, std::string_view typed,
                                               const DeviceContext& context);

    PasswordJob(DeviceRecord& device, Operation operation);
    ~PasswordJob() override;  // waits for the worker
    PasswordJob(const PasswordJob&) = delete;
    PasswordJob& operator=(const PasswordJob&) = delete;

    void start();
    JobStatus status() const { return static_cast<JobStatus>(status_.load()); }
    bool finished() const override { return status() != JobStatus::Working; }
    // The row of the progress dialog.
    std::string macText() const;
    std::string progressText() const;        // "Wait..", "OK.." or "Fail.."
    std::string buttonText() const override;  // "OK" while working, then "Close"
    // The button: waits until the worker has ended (the operation ends by its own time-outs).
    void close();

    // The progress dialog's view: the work starts when the dialog appears, one row.
    void begin() override { start(); }
    bool tick() override { return !finished(); }
    size_t rowCount() const override { return 1; }
    std::string rowMacText(size_t) const override { return macText(); }
    std::string rowProgressText(size_t) const override { return progressText(); }
    void end() override { close(); }

private:
    DeviceRecord& device_;
    Operation operation_;
    std::atomic<int32_t> status_{0};
    std::thread worker_;
};

}  // namespace ksw
