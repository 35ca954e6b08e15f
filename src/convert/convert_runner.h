#pragma once
// The run logic of the convert dialog: the selected recordings are converted one after the
// other on one worker thread. The dialog renders state(); nothing here touches widgets.
// Warnings of the converter go through the notifier from the worker thread; the GUI's
// notifier shows them on the UI thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert/pes_to_avi_converter.h"

namespace ksw {

class ConvertRunner {
public:
    using ConvertFn = std::function<ConvertResult(const std::string& path, ConvertMode mode)>;

    // Result text of a converted file: two blanks on each side.
    static constexpr const char* kOk = "  OK  ";

    struct State {
        int count = 0;         // files of the current run: the progress range
        int position = 0;      // files converted so far
        bool barVisible = false;
        bool done = true;      // the done event: set when no run is under way
        std::vector<std::string> results;  // "  OK  " or empty, per file of the run
    };

    ConvertRunner();  // converts with its own PesToAviConverter
    explicit ConvertRunner(ConvertFn convert);
    ~ConvertRunner();  // waits for a running worker
    ConvertRunner(const ConvertRunner&) = delete;
    ConvertRunner& operator=(const ConvertRunner&) = delete;

    // Waits for the previous run to end, then starts converting files in this mode. With no
    // file nothing starts and nothing changes; returns whether a worker was started.
    bool start(std::vector<std::string> files, ConvertMode mode);
    // Blocks until the done event is set.
    void wait();
    bool waitFor(std::chrono::milliseconds timeout);
    State state() const;

private:
    void work();

    std::unique_ptr<PesToAviConverter> converter_;
    ConvertFn convert_;
    std::vector<std::string> files_;
    ConvertMode mode_ = ConvertMode::VideoAudio;
    mutable std::mutex mutex_;
    std::condition_variable doneChanged_;
    State state_;
    std::thread worker_;
};

}  // namespace ksw
