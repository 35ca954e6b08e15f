/*
 * Adapts an UpgradeSession to the progress dialog. The dialog's timer calls tick() on the session,
 * each row shows the session's MAC text and row text, and end() cancels the session, which shuts
 * the sockets down and joins the workers.
 */
#include "firmware/ui/upgrade_firm_dialog.h"

namespace ksw {

namespace {

// The upgrade session as the progress dialog sees it.
class UpgradeProgress : public ProgressSource {
public:
    explicit UpgradeProgress(std::unique_ptr<UpgradeSession> session) : session_(std::move(session)) {}

    void begin() override {}
    bool tick() override { return session_->tick(); }
    size_t rowCount() const override { return session_->entryCount(); }
    std::string rowMacText(size_t row) const override { return session_->macText(row); }
    std::string rowProgressText(size_t row) const override { return session_->rowText(row); }
    std::string buttonText() const override { return session_->buttonText(); }
    bool finished() const override { return session_->finished(); }
    // Closing the dialog, whether the button reads Cancel or Close, runs cancel(). On a session
    // whose work is done, this only sets its cancelled flag and joins the finished threads.
    void end() override { session_->cancel(); }

private:
    std::unique_ptr<UpgradeSession> session_;
};

constexpr ProgressDialogLook kUpgradeLook{"upgradeFirmDialog", "Upgrade Firmware", 309, 181, 100, 300};

}  // namespace

// Delegates so the reference to the session is bound before ownership leaves the unique_ptr.
// std::move here is only a cast: the pointer is moved out later, inside UpgradeProgress's
// constructor.
CUpgradeFirm::CUpgradeFirm(std::unique_ptr<UpgradeSession> session, QWidget* parent)
    : CUpgradeFirm(*session, std::move(session), parent) {}

// session_ refers to the object now owned by the UpgradeProgress held by the base, so it is valid
// only while that progress source lives.
CUpgradeFirm::CUpgradeFirm(UpgradeSession& view, std::unique_ptr<UpgradeSession>&& session, QWidget* parent)
    : ProgressDialog(std::make_unique<UpgradeProgress>(std::move(session)), kUpgradeLook, parent), session_(view) {}

}  // namespace ksw
