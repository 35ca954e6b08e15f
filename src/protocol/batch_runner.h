#pragma once
// The logic of the batch command dialogs ("Send CMD Process", "Set Flag Process"): one job per
// selected device, one worker thread per job, jobs for the same device address one after the
// other, progress polled by the dialog's 100 ms timer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "discovery/device_record.h"
#include "protocol/device_context.h"
#include "protocol/progress_source.h"

namespace ksw {

class IniFile;

enum class BatchState : int32_t { Waiting = 0, Running = 1, Done = 2, Failed = 3 };

class BatchRunner : public ProgressSource {
public:
    // The work of one job: 0 success, anything else failure. It must end promptly once the
    // cancel token is cancelled.
    using Work = std::function<int(const DeviceRecord&, CancelToken&)>;

    // Each device's path is prepared through pinner right before its job starts.
    BatchRunner(Work work, PathPinner& pinner);
    // Set Default or Clear Nova30 for every job.
    static std::unique_ptr<BatchRunner> plainCommand(uint8_t code, const DeviceContext& context);
    // Set EOT Flag with its two values for every job.
    static std::unique_ptr<BatchRunner> setFlag(uint32_t first, uint32_t second, const DeviceContext& context);
    ~BatchRunner() override;  // stops
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // A copy of the device, taken now; jobs run in the order added.
    void addJob(const DeviceRecord& device);

    // One timer tick: starts every waiting job whose address no earlier job holds, running or
    // still waiting (start_rule.h).
    // Returns false once every job has ended.
    bool tick() override;
    // The button: cancels every running job, waits for the workers and ends.
    void stop();

    size_t jobCount() const { return jobs_.size(); }
    BatchState state(size_t index) const { return static_cast<BatchState>(jobs_.at(index)->state.load()); }
    std::string macText(size_t index) const;
    std::string progressText(size_t index) const;  // "Wait..", "Done" or "Fail"
    std::string buttonText() const override;       // "Stop", then "Close" once all have ended
    bool finished() const override;

    // The progress dialog's view: jobs start from the timer, the button stops.
    void begin() override {}
    size_t rowCount() const override { return jobCount(); }
    std::string rowMacText(size_t row) const override { return macText(row); }
    std::string rowProgressText(size_t row) const override { return progressText(row); }
    void end() override { stop(); }

private:
    struct Job {
        DeviceRecord device;
        std::atomic<int32_t> state{0};
        CancelToken cancel;
        std::thread worker;
    };
    bool addressBusyBefore(size_t index) const;
    void startJob(Job& job);

    Work work_;
    PathPinner& pinner_;
    std::vector<std::unique_ptr<Job>> jobs_;
};

// The "Set EOT Flag" form: EOT box and burn hours.
struct EotFlagForm {
    bool eot = true;
    int hours = 24;

    // The burn hours the settings file holds ("factory", "EOTTime"); a missing value or 0
    // writes and uses "40".
    static int hoursFromSettings(IniFile& settings);
    // OK: the range message for hours outside 1 to 255, nothing when the form may close.
    std::optional<std::string> accept() const;
    uint32_t firstValue() const { return eot ? 256u : 7u; }
    uint32_t secondValue() const { return static_cast<uint32_t>(hours); }
};

}  // namespace ksw
