/*
 * Drives a firmware upgrade across many devices from the UI thread's timer. On the first tick, a
 * pass is marked running if any entry carries one of its codes. Each tick then works out which
 * waiting entries a running pass will start, and lets every running pass start the entries the
 * address rule frees, pinning the device path and spawning a worker first. It then renders each
 * entry's atomic state into its row. Workers write only the entry's atomics; the UI thread reads
 * them. cancel() or the destructor stops and joins every worker.
 */
#include "firmware/upgrade_session.h"

#include <system_error>

#include "common/format.h"
#include "common/net_text.h"
#include "firmware/firmware_upload.h"
#include "protocol/start_rule.h"

namespace ksw {

bool SwitchUpgradePass::handles(const UpgradeEntry& entry) const { return !isVideoServerByName(entry.device); }

void SwitchUpgradePass::work(UpgradeEntry& entry, const DeviceContext& context) const {
    runSwitchUpload(entry, context.timeouts);
}

int32_t SwitchUpgradePass::savingStep(uint32_t imageSize) {
    // Larger images advance more slowly. For example, 1,024,000 bytes gives 1024000/10240 = 100,
    // plus 150 is 250, and 10000/250 = 40 hundredths of a percent per tick. At 100 ms ticks, that
    // reaches the 9900 cap after about 25 s. Size 0 gives 35 per tick.
    return imageSize == 0 ? 35 : static_cast<int32_t>(10000 / (imageSize / 10240 + 150));
}

std::optional<std::string> SwitchUpgradePass::render(UpgradeEntry& entry) const {
    switch (entry.currentState()) {
    case UpgradeState::Waiting: return "Wait..";
    case UpgradeState::Transmitting: return formatString("Transmit - %d%%", entry.progress.load());
    case UpgradeState::Saving: {
        // The switch tells nothing while it writes its flash: the row advances by an estimate
        // from the image size and stops short of 100% until the switch has answered.
        int32_t progress = entry.progress.load() + savingStep(entry.imageSize.load());
        // The row therefore shows at most 99% while saving; only the switch's answer moves the
        // entry to Done.
        if (progress > kSavingCap) progress = kSavingCap;
        entry.progress = progress;
        return formatString("Save Firmware - %d%%", progress / 100);
    }
    case UpgradeState::Done: return "Done";
    case UpgradeState::Failed: return switchFailureText(entry.result.load());
    }
    // Reached only for a state value outside the enum; the caller then leaves the row as it is.
    return std::nullopt;
}

// Entries of other passes are ignored, so a pass that handles no entry counts as complete.
bool SwitchUpgradePass::complete(const std::vector<const UpgradeEntry*>& entries) const {
    for (const UpgradeEntry* entry : entries)
        if (handles(*entry) && !entry->final()) return false;
    return true;
}

UpgradeSession::UpgradeSession(const DeviceContext& context) : context_(context) {
    passes_.push_back(std::make_unique<SwitchUpgradePass>());
    // running_ stays index-parallel to passes_; the switch pass is index 0.
    running_.push_back(false);
}

UpgradeSession::~UpgradeSession() {
    // Cancelling first means every worker has been joined before its path is unpinned.
    cancel();
    // The paths stay pinned while the session lives (a device that restarts into its new
    // image is reached the same way afterwards); nothing of them outlives it.
    for (uint32_t addr : pinned_) context_.pinner.unpin(addr);
}

void UpgradeSession::addEntry(const DeviceRecord& device, int32_t uploadCode, const std::filesystem::path& imagePath) {
    auto entry = std::make_unique<UpgradeEntry>();
    entry->device = device;
    entry->uploadCode = uploadCode;
    entry->imagePath = imagePath;
    entries_.push_back(std::move(entry));
    // The row exists from the start, so rowText() is valid before the first tick.
    rows_.push_back("Wait..");
}

void UpgradeSession::addPass(std::unique_ptr<UpgradePass> pass) {
    passes_.push_back(std::move(pass));
    running_.push_back(false);
}

std::string UpgradeSession::macText(size_t index) const { return formatMac(entries_.at(index)->device.mac); }

bool UpgradeSession::finished() const {
    if (cancelled_) return true;
    // Before the first tick, the session is not finished, even with no entries.
    if (!started_) return false;
    for (bool running : running_)
        if (running) return false;
    return true;
}

bool UpgradeSession::pendingBefore(size_t index, const std::vector<bool>& willStart) const {
    // An earlier entry for the same address blocks this one when it is transmitting, or when it is
    // waiting and some running pass will start it. A waiting entry that no running pass handles
    // would never start, so it must not block later entries.
    return heldBackByEarlierJob(
        index, [this](size_t j) { return entries_[j]->device.ipAddr; },
        [&](size_t j) {
            const UpgradeState s = entries_[j]->currentState();
            return s == UpgradeState::Transmitting || (s == UpgradeState::Waiting && willStart[j]);
        });
}

void UpgradeSession::start(UpgradeEntry& entry, const UpgradePass& pass) {
    const DeviceRecord& d = entry.device;
    // Afresh before every start: the address may have been pinned to another unit before.
    context_.pinner.unpin(d.ipAddr);
    context_.pinner.pin(d.interfaceAddr, d.mac, d.ipAddr);
    pinned_.insert(d.ipAddr);
    // The state is set before the thread exists, so a later entry for the same address, checked in
    // this same loop, already sees this one as transmitting.
    entry.state = static_cast<int32_t>(UpgradeState::Transmitting);
    try {
        // The context is captured by copy. The pass and the entry are captured by reference; both
        // are owned by the session, which joins every worker before it is destroyed.
        entry.worker = std::thread([&pass, &entry, context = context_] { pass.work(entry, context); });
    } catch (const std::system_error&) {
        // If the thread cannot be created, the entry ends as Failed. complete() then counts it as
        // final, and the row shows the no-worker text.
        entry.result = kUpNoWorker;
        entry.state = static_cast<int32_t>(UpgradeState::Failed);
    }
}

void UpgradeSession::runPass(size_t passIndex, const std::vector<bool>& willStart) {
    const UpgradePass& pass = *passes_[passIndex];
    std::vector<const UpgradeEntry*> all;
    for (size_t i = 0; i < entries_.size(); ++i) {
        UpgradeEntry& entry = *entries_[i];
        all.push_back(&entry);
        if (!pass.handles(entry)) continue;
        // The start happens before the render, so an entry started on this tick already shows
        // "Transmit" rather than "Wait..".
        if (entry.currentState() == UpgradeState::Waiting && !pendingBefore(i, willStart)) start(entry, pass);
        if (auto text = pass.render(entry)) rows_[i] = *text;
    }
    if (pass.complete(all)) {
        running_[passIndex] = false;
        // The button turns to Close as soon as any one pass completes, even if another pass is
        // still running.
        closeButton_ = true;
    }
}

bool UpgradeSession::tick() {
    if (cancelled_) return false;
    if (!started_) {
        started_ = true;
        // A pass that no entry's code uses never runs. With no matching entries, finished() is
        // true after the first tick.
        for (size_t p = 0; p < passes_.size(); ++p)
            for (const auto& entry : entries_) running_[p] = running_[p] || passes_[p]->usesCode(entry->uploadCode);
    }
    // Which waiting entries a running pass will start: those hold later entries for their
    // address back, whichever pass they belong to.
    std::vector<bool> willStart(entries_.size(), false);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->currentState() != UpgradeState::Waiting) continue;
        for (size_t p = 0; p < passes_.size(); ++p)
            if (running_[p] && passes_[p]->handles(*entries_[i])) willStart[i] = true;
    }
    for (size_t p = 0; p < passes_.size(); ++p)
        if (running_[p]) runPass(p, willStart);
    reportImageProblem();
    // Returns false once cancelled or once every pass is complete; the dialog stops ticking on
    // false.
    return !finished();
}

void UpgradeSession::reportImageProblem() {
    if (imageProblemShown_) return;
    for (const auto& entry : entries_) {
        // Only the first entry with a nonzero error is reported; errors of other entries in the
        // same run are never shown.
        if (const int32_t error = entry->imageError.load(); error != 0) {
            imageProblemShown_ = true;
            context_.prompter.notify({MessageIcon::Error, {}, imageProblemText(error)});
            return;
        }
    }
}

void UpgradeSession::cancel() {
    cancelled_ = true;
    // Cancelling the tokens makes every worker's waits end, so the join below does not hang.
    // Because cancelled_ is set, tick() starts nothing more.
    for (auto& entry : entries_) entry->cancel.cancel();
    joinAll();
}

void UpgradeSession::joinAll() {
    for (auto& entry : entries_)
        if (entry->worker.joinable()) entry->worker.join();
}

}  // namespace ksw
