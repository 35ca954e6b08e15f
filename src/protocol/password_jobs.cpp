/*
 * Prepares typed passwords and runs one device's password operation on a worker thread. The
 * factories trim and cut the passwords, then capture them with a copy of the context in the job's
 * closure. start sets the status word to Working and launches the thread, which stores Success or
 * Failure when the operation returns. The dialog polls that atomic word; close joins the thread,
 * and the destructor calls close so the worker never outlives the job.
 */
#include "protocol/password_jobs.h"

#include <cctype>

#include "common/net_text.h"
#include "protocol/operations.h"
#include "protocol/frames.h"

namespace ksw {

// Trimming comes before cutting, so "  abc  " becomes "abc", and spaces do not use up the
// kPasswordMax characters.
std::string passwordForWork(std::string_view typed) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!typed.empty() && isSpace(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && isSpace(typed.back())) typed.remove_suffix(1);
    return std::string(typed.substr(0, kPasswordMax));
}

std::optional<std::string> checkPasswordConfirmation(std::string_view newPassword, std::string_view confirmation) {
    // The comparison is byte for byte, with no trimming: "abc" and "abc " count as a mismatch.
    if (newPassword != confirmation) return "confirm password mismatch";
    return std::nullopt;
}

std::unique_ptr<PasswordJob> PasswordJob::changePassword(DeviceRecord& device, std::string_view oldPassword,
                                                         std::string_view newPassword, const DeviceContext& context) {
    return std::make_unique<PasswordJob>(
        device, [oldPw = passwordForWork(oldPassword), newPw = passwordForWork(newPassword), context](DeviceRecord& record) {
            return ChangePassword(record, oldPw, newPw, context);
        });
}

std::unique_ptr<PasswordJob> PasswordJob::unlock(DeviceRecord& device, std::string_view typed,
                                                 const DeviceContext& context) {
    return std::make_unique<PasswordJob>(device, [password = passwordForWork(typed), context](DeviceRecord& record) {
        return UnlockDevice(record, password, context);
    });
}

PasswordJob::PasswordJob(DeviceRecord& device, Operation operation)
    : device_(device), operation_(std::move(operation)) {}

PasswordJob::~PasswordJob() { close(); }

void PasswordJob::start() {
    // While a worker thread exists and has not been joined, further calls do nothing.
    if (worker_.joinable()) return;
    // Working is stored before the thread starts, so a poll right after start never sees an
    // earlier result.
    status_ = static_cast<int32_t>(JobStatus::Working);
    worker_ = std::thread([this] {
        const bool ok = operation_(device_) == 0;
        status_ = static_cast<int32_t>(ok ? JobStatus::Success : JobStatus::Failure);
    });
}

std::string PasswordJob::macText() const { return formatMac(device_.mac); }

std::string PasswordJob::progressText() const {
    switch (status()) {
    case JobStatus::Working: return "Wait..";
    case JobStatus::Success: return "OK..";
    default: return "Fail..";
    }
}

std::string PasswordJob::buttonText() const { return finished() ? "Close" : "OK"; }

void PasswordJob::close() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace ksw
