/*
 * Runs one piece of device work per job on its own thread, starting jobs from repeated tick calls
 * and giving their state as text for a progress list. plainCommand and setFlag build runners whose
 * work sends one command; startJob pins the network path to the device before each worker starts,
 * and stop cancels and joins every worker, which the destructor relies on. A waiting job stays
 * back while addressBusyBefore finds an earlier job holding its address.
 */
#include "protocol/batch_runner.h"

#include <cstdlib>

#include "common/net_text.h"
#include "platform/settings.h"
#include "protocol/operations.h"
#include "protocol/start_rule.h"

namespace ksw {

BatchRunner::BatchRunner(Work work, PathPinner& pinner) : work_(std::move(work)), pinner_(pinner) {}

std::unique_ptr<BatchRunner> BatchRunner::plainCommand(uint8_t code, const DeviceContext& context) {
    // timeouts is captured by value, so the work no longer needs the context once built.
    return std::make_unique<BatchRunner>(
        [code, timeouts = context.timeouts](const DeviceRecord& device, CancelToken& cancel) {
            return SendPlainCommand(device, code, timeouts, &cancel);
        },
        context.pinner);
}

std::unique_ptr<BatchRunner> BatchRunner::setFlag(uint32_t first, uint32_t second, const DeviceContext& context) {
    return std::make_unique<BatchRunner>(
        [first, second, timeouts = context.timeouts](const DeviceRecord& device, CancelToken& cancel) {
            return SetDeviceFlag(device, first, second, timeouts, &cancel);
        },
        context.pinner);
}

BatchRunner::~BatchRunner() { stop(); }

void BatchRunner::addJob(const DeviceRecord& device) {
    auto job = std::make_unique<Job>();
    job->device = device;
    jobs_.push_back(std::move(job));
}

bool BatchRunner::addressBusyBefore(size_t index) const {
    return heldBackByEarlierJob(
        index, [this](size_t j) { return jobs_[j]->device.ipAddr; },
        [this](size_t j) {
            // The predicate counts a running job, and a waiting job not yet cancelled, as holding
            // its address.
            const BatchState s = state(j);
            // A stopped job that never started holds nothing.
            return s == BatchState::Running || (s == BatchState::Waiting && !jobs_[j]->cancel.cancelled());
        });
}

void BatchRunner::startJob(Job& job) {
    // The path is prepared afresh and left in place after the job: it stays until the next
    // operation on the address replaces it or the program ends.
    pinner_.unpin(job.device.ipAddr);
    pinner_.pin(job.device.interfaceAddr, job.device.mac, job.device.ipAddr);
    job.state = static_cast<int32_t>(BatchState::Running);
    // The thread holds a reference to job, which stays valid because each Job lives behind a
    // unique_ptr and keeps its address when jobs_ grows.
    job.worker = std::thread([this, &job] {
        // Work returning 0 is success; any other value marks the job Failed.
        const bool ok = work_(job.device, job.cancel) == 0;
        job.state = static_cast<int32_t>(ok ? BatchState::Done : BatchState::Failed);
    });
}

bool BatchRunner::tick() {
    for (size_t i = 0; i < jobs_.size(); ++i) {
        if (state(i) == BatchState::Waiting && !jobs_[i]->cancel.cancelled() && !addressBusyBefore(i))
            startJob(*jobs_[i]);
    }
    // True while any job runs or waits uncancelled, so the caller keeps ticking.
    return !finished();
}

bool BatchRunner::finished() const {
    for (size_t i = 0; i < jobs_.size(); ++i) {
        BatchState s = state(i);
        if (s == BatchState::Running) return false;
        if (s == BatchState::Waiting && !jobs_[i]->cancel.cancelled()) return false;
    }
    return true;
}

void BatchRunner::stop() {
    // Every job is cancelled before any is joined, so all workers see the cancel while the first
    // join waits.
    for (auto& job : jobs_) job->cancel.cancel();
    for (auto& job : jobs_)
        if (job->worker.joinable()) job->worker.join();
}

std::string BatchRunner::macText(size_t index) const { return formatMac(jobs_.at(index)->device.mac); }

std::string BatchRunner::progressText(size_t index) const {
    switch (state(index)) {
    case BatchState::Done: return "Done";
    case BatchState::Failed: return "Fail";
    // Running jobs also show "Wait..".
    default: return "Wait..";
    }
}

std::string BatchRunner::buttonText() const { return finished() ? "Close" : "Stop"; }

int EotFlagForm::hoursFromSettings(IniFile& settings) {
    // atoi gives 0 for a missing or non-numeric value, which then stores 40 as the default and
    // saves it.
    int hours = std::atoi(settings.get("factory", "EOTTime", "0").c_str());
    if (hours == 0) {
        hours = 40;
        settings.set("factory", "EOTTime", "40");
        settings.save();
    }
    return hours;
}

std::optional<std::string> EotFlagForm::accept() const {
    if (hours < 1 || hours > 255) return "Please enter an integer between 1 and 255.";
    return std::nullopt;
}

}  // namespace ksw
