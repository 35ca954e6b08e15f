#pragma once
// The logic of the Upgrade Firmware dialog without its widgets: one entry per selected device,
// one worker thread per entry, and a tick (the dialog's 100 ms timer) that starts the workers
// by the start rules, turns each entry's state into its row's text and notices when a pass has
// nothing left to do.
//
// The work is split into passes, one per transport: the switch pass (command channel, upload
// codes 13, 37, 39, 42) is here; a pass for another transport (video servers over HTTP)
// plugs in beside it through UpgradePass. Each pass runs while at least one entry carries one
// of its codes, handles only its own entries, and keeps its own rows' texts.
//
// Start rule: a waiting entry starts only when no earlier entry for the same device address is
// transmitting or still waiting to start, so that devices sharing one address (several units
// still at their factory address) are transmitted one at a time and strictly in order. An
// earlier entry that is saving (the device is writing its flash) no longer holds it back.
// Before each start the path to the device is pinned afresh through the context's pinner and
// left in place while the session lives; the session removes every path it pinned when it ends.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "firmware/upgrade_entry.h"
#include "protocol/device_context.h"

namespace ksw {

class UpgradePass {
public:
    virtual ~UpgradePass() = default;
    // An entry with this code starts the pass (the dialog starts the pass's timer).
    virtual bool usesCode(int32_t code) const = 0;
    // The entries the pass starts and renders; it skips all others entirely.
    virtual bool handles(const UpgradeEntry& entry) const = 0;
    // The worker body: ends with the entry in state Done or Failed, promptly once the entry's
    // cancel token is cancelled.
    virtual void work(UpgradeEntry& entry, const DeviceContext& context) const = 0;
    // The row's text for the entry's state, advancing what the pass paces itself (the saving
    // estimate); nothing when the row is to stay as it is.
    virtual std::optional<std::string> render(UpgradeEntry& entry) const = 0;
    // Whether the pass has nothing more to do, over all entries of the session.
    virtual bool complete(const std::vector<const UpgradeEntry*>& entries) const = 0;
};

// The switch pass: every entry whose model name does not contain "Vexon".
class SwitchUpgradePass : public UpgradePass {
public:
    bool usesCode(int32_t code) const override { return isSwitchUploadCode(code); }
    bool handles(const UpgradeEntry& entry) const override;
    void work(UpgradeEntry& entry, const DeviceContext& context) const override;
    std::optional<std::string> render(UpgradeEntry& entry) const override;
    bool complete(const std::vector<const UpgradeEntry*>& entries) const override;

    // What the saving estimate adds per tick, in hundredths of a percent, and its cap.
    static int32_t savingStep(uint32_t imageSize);
    static constexpr int32_t kSavingCap = 9900;
};

class UpgradeSession {
public:
    // The context's pinner and time-outs serve every entry; the prompter tells the operator,
    // once per run, when the image could not be sent.
    explicit UpgradeSession(const DeviceContext& context);
    // Cancels, joins every worker and removes the paths the session pinned.
    ~UpgradeSession();
    UpgradeSession(const UpgradeSession&) = delete;
    UpgradeSession& operator=(const UpgradeSession&) = delete;

    // One entry per selected device, in the selection's order; before the first tick.
    void addEntry(const DeviceRecord& device, int32_t uploadCode, const std::filesystem::path& imagePath);
    // Adds a pass beside the switch pass (which every session has).
    void addPass(std::unique_ptr<UpgradePass> pass);

    // One timer tick: every running pass starts what its rules allow and renders its rows.
    // Returns false once no pass is running any more.
    bool tick();
    // The button, "Cancel" or "Close": shuts every entry's socket down, keeps the waiting
    // ones from starting and joins every worker. Returns within a second of being called.
    void cancel();

    size_t entryCount() const { return entries_.size(); }
    const UpgradeEntry& entry(size_t index) const { return *entries_.at(index); }
    std::string macText(size_t index) const;
    // Column 1 of the row: "Wait.." until a pass renders it.
    const std::string& rowText(size_t index) const { return rows_.at(index); }
    // "Cancel", then "Close" once a pass found its work complete.
    std::string buttonText() const { return closeButton_ ? "Close" : "Cancel"; }
    // True once no pass runs (all complete) or after cancel().
    bool finished() const;
    bool passRunning(size_t pass) const { return running_.at(pass); }

private:
    bool pendingBefore(size_t index, const std::vector<bool>& willStart) const;
    void start(UpgradeEntry& entry, const UpgradePass& pass);
    void runPass(size_t passIndex, const std::vector<bool>& willStart);
    void reportImageProblem();
    void joinAll();

    DeviceContext context_;
    std::vector<std::unique_ptr<UpgradeEntry>> entries_;
    std::vector<std::string> rows_;
    std::vector<std::unique_ptr<UpgradePass>> passes_;
    std::vector<bool> running_;  // per pass: its timer runs
    std::set<uint32_t> pinned_;  // device addresses this session pinned
    bool started_ = false;
    bool cancelled_ = false;
    bool closeButton_ = false;
    bool imageProblemShown_ = false;
};

}  // namespace ksw
