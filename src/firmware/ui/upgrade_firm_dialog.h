#pragma once
// CUpgradeFirm, the modal "Upgrade Firmware" dialog: the progress dialog over an
// UpgradeSession. One row per device ("MAC Address", "Progress"), one button that reads
// "Cancel" until the work is complete and "Close" afterwards; either way it cancels what still
// runs (sockets shut down, workers joined) and closes.

#include <memory>

#include "firmware/upgrade_session.h"
#include "protocol/ui/progress_dialog.h"

namespace ksw {

class CUpgradeFirm : public ProgressDialog {
    Q_OBJECT
public:
    explicit CUpgradeFirm(std::unique_ptr<UpgradeSession> session, QWidget* parent = nullptr);

    UpgradeSession& session() { return session_; }

private:
    // The rvalue reference keeps the session where it is until the progress source takes it.
    CUpgradeFirm(UpgradeSession& view, std::unique_ptr<UpgradeSession>&& session, QWidget* parent);
    UpgradeSession& session_;  // owned by the dialog's progress source
};

}  // namespace ksw
