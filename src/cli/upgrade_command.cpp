/*
 * Uploads one image to the selected devices. It checks the kind word and the image, selects
 * devices and checks the kind against them. It then adds one UpgradeSession entry per device and
 * ticks the session every 100 ms until it ends or a signal arrives, with ProgressPrinter drawing
 * the rows on stderr. The final row texts are collected inside the session's block and printed
 * once the session is destroyed.
 */
#include "cli/upgrade_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "cli/device_selection.h"
#include "firmware/firmware_kinds.h"
#include "firmware/firmware_upload.h"
#include "firmware/upgrade_session.h"
#include "platform/exit_cleanup.h"
#include "platform/path_pinner.h"
#include "platform/pinning.h"
#include "platform/prompter.h"

namespace ksw::cli {

namespace {

constexpr int kTickMs = 100;  // the dialog's timer

class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(std::ostream& err) : err_(err) {}
    void notify(const Message& message) override { err_ << "kswcfg upgrade: " << message.text << '\n'; }
    // Every question is answered no, so the run never waits for input; notices are only printed.
    bool ask(const Message&) override { return false; }

private:
    std::ostream& err_;
};

// Progress on stderr: rewritten in place on a terminal, else a line whenever a row's state
// changes.
class ProgressPrinter {
public:
    ProgressPrinter(const UpgradeSession& session, std::ostream& err, bool live)
        : session_(session), err_(err), live_(live), states_(session.entryCount(), -1) {}

    void update() {
        if (live_) {
            // ESC[nA moves the cursor up entryCount lines to redraw the block in place; this is
            // skipped on the first draw. ESC[2K clears each line before it is rewritten.
            if (drawn_) err_ << "\x1b[" << session_.entryCount() << 'A';
            for (size_t i = 0; i < session_.entryCount(); ++i) err_ << "\x1b[2K" << line(i) << '\n';
            drawn_ = true;
            err_.flush();
            return;
        }
        for (size_t i = 0; i < session_.entryCount(); ++i) {
            const int32_t state = session_.entry(i).state.load();
            if (state == states_[i]) continue;
            states_[i] = state;
            err_ << line(i) << '\n';
        }
    }

private:
    std::string line(size_t i) const { return session_.macText(i) + "  " + session_.rowText(i); }

    const UpgradeSession& session_;
    std::ostream& err_;
    bool live_;
    bool drawn_ = false;
    std::vector<int32_t> states_;
};

}  // namespace

int runUpgradeCommand(const CliOptions& options, std::ostream&, std::ostream& err) {
    // The command table checks the words; this guards callers that build the options by hand.
    if (options.rest.size() != 1) {
        err << "kswcfg upgrade: IMAGE is required\n";
        return 2;
    }
    const auto kindWord = options.named.find("--kind");
    // With no --kind, "firmware" is used.
    const auto kind = firmwareKindNamed(kindWord == options.named.end() ? "firmware" : kindWord->second);
    if (!kind) {
        err << "kswcfg upgrade: --kind must be firmware, bios, fbbin or nova30, not \"" << kindWord->second << "\"\n";
        return 2;
    }
    const std::filesystem::path image = options.rest.front();
    // Once, before any device is searched or sent anything.
    if (auto problem = checkImage(image)) {
        err << "kswcfg upgrade: " << image.string() << ": " << *problem << '\n';
        // A bad image gives status 1, not 2, and nothing has been searched yet.
        return 1;
    }
    int status = 0;
    // Default rules: any number of devices, the access check, and --password applied.
    auto devices = selectDevices(options, {"upgrade"}, err, status);
    if (!devices) return status;
    if (auto refusal = kindRefusal(*kind, *devices)) {
        err << "kswcfg upgrade: " << *refusal << '\n';
        return 1;
    }

    KernelPathPinner kernelPinner;
    NoPathPinner noPinner;
    StreamPrompter prompter(err);
    // The kernel pinner is used only when pinning is available. Both pinners live in this scope,
    // so they outlast the context and the session.
    const DeviceContext context{ChannelTimeouts{}, pinningAvailable() ? static_cast<PathPinner&>(kernelPinner) : noPinner,
                                prompter};
    std::vector<std::string> finalLines;
    bool allDone = true;
    {
        StopOnSignal interrupt;  // SIGINT and SIGTERM end the run in order: cancel, join, unpin
        UpgradeSession session(context);
        for (const DeviceRecord& device : *devices) session.addEntry(device, uploadCodeFor(*kind, device), image);
        // In-place redraw only when err really is std::cerr and stderr is a terminal; otherwise
        // one line per state change.
        ProgressPrinter progress(session, err, &err == &std::cerr && ::isatty(STDERR_FILENO));
        while (session.tick()) {
            progress.update();
            if (interrupt.requested()) {
                session.cancel();
                err << "kswcfg upgrade: interrupted; the uploads under way were stopped\n";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
        }
        progress.update();
        for (size_t i = 0; i < session.entryCount(); ++i) {
            const bool done = session.entry(i).currentState() == UpgradeState::Done;
            // Exit 0 only when every entry reached Done.
            allDone &= done;
            std::string text = session.rowText(i);
            // A non-final entry was either stopped by the interrupt or never started.
            if (!session.entry(i).final()) text += interrupt.requested() ? " (stopped)" : " (not started: no upload for this device here)";
            finalLines.push_back(session.macText(i) + "  " + text);
        }
    }  // the session has removed the paths it pinned
    // Printed after the block, so the summary follows the session's cleanup.
    for (const std::string& line : finalLines) err << line << '\n';
    return allDone ? 0 : 1;
}

}  // namespace ksw::cli
