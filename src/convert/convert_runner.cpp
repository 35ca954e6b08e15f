/*
 * Runs a batch of conversions on one worker thread and publishes progress through a mutex-guarded
 * State that the dialog copies with state(). start() waits out any earlier run, resets State with
 * done false, then launches work(), which calls convert_ once per file and finally sets done and
 * notifies doneChanged_, the flag that wait() and waitFor() block on.
 */
#include "convert/convert_runner.h"

namespace ksw {

ConvertRunner::ConvertRunner() : converter_(std::make_unique<PesToAviConverter>()) {
    convert_ = [this](const std::string& path, ConvertMode mode) {
        converter_->setMode(mode);
        return converter_->convert(path);
    };
}

ConvertRunner::ConvertRunner(ConvertFn convert) : convert_(std::move(convert)) {}

ConvertRunner::~ConvertRunner() {
    wait();
    if (worker_.joinable()) worker_.join();
}

bool ConvertRunner::start(std::vector<std::string> files, ConvertMode mode) {
    wait();
    if (worker_.joinable()) worker_.join();
    if (files.empty()) return false;
    {
        std::lock_guard lock(mutex_);
        // done starts false here, and only work() sets it back, so a wait() from now on blocks
        // until this run ends; results gets one empty row per file.
        state_ = State{int(files.size()), 0, true, false, std::vector<std::string>(files.size())};
    }
    files_ = std::move(files);
    mode_ = mode;
    worker_ = std::thread([this] { work(); });
    return true;
}

void ConvertRunner::wait() {
    std::unique_lock lock(mutex_);
    doneChanged_.wait(lock, [this] { return state_.done; });
}

bool ConvertRunner::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return doneChanged_.wait_for(lock, timeout, [this] { return state_.done; });
}

ConvertRunner::State ConvertRunner::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void ConvertRunner::work() {
    for (size_t i = 0; i < files_.size(); ++i) {
        bool processed = false;
        try {
            processed = convert_(files_[i], mode_).processed();
        } catch (...) {
            // A failure inside one conversion (out of memory) leaves that row empty.
        }
        std::lock_guard lock(mutex_);
        // A file that failed or threw leaves its row empty and does not advance position.
        if (!processed) continue;
        state_.results[i] = kOk;
        // The bar hides as soon as every file has converted; with any failure position never
        // reaches count, and the bar hides only when the loop ends.
        if (++state_.position == state_.count) state_.barVisible = false;
    }
    std::lock_guard lock(mutex_);
    state_.done = true;
    state_.barVisible = false;
    doneChanged_.notify_all();
}

}  // namespace ksw
