#pragma once
// CUpgradeFirm, the modal "Upgrade Firmware" dialog: one row per device ("MAC Address",
// "Progress"), rendered from an UpgradeSession on a 100 ms timer, and one button that reads
// "Cancel" until the work is complete and "Close" afterwards. Either way it cancels what still
// runs (sockets shut down, workers joined) and closes.

#include <QDialog>

#include <memory>

#include "firmware/upgrade_session.h"

class QPushButton;
class QTimer;
class QTreeWidget;

namespace ksw {

class CUpgradeFirm : public QDialog {
    Q_OBJECT
public:
    explicit CUpgradeFirm(std::unique_ptr<UpgradeSession> session, QWidget* parent = nullptr);
    ~CUpgradeFirm() override;

    QTreeWidget* list() const { return list_; }
    QPushButton* button() const { return button_; }
    UpgradeSession& session() { return *session_; }
    // One timer tick, as the timer runs it.
    void tick();

public slots:
    void reject() override;
    void accept() override { reject(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    std::unique_ptr<UpgradeSession> session_;
    QTreeWidget* list_;
    QPushButton* button_;
    QTimer* timer_;
    bool started_ = false;
    bool ticking_ = false;  // a message box shown from a tick runs its own event loop
};

}  // namespace ksw
