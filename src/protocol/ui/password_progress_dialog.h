#pragma once
// The one-row progress dialog of Change password and Unlock: the device's MAC address and
// "Wait..", then "OK.." or "Fail..", with one button that reads "Close" once the work ended.
// Closing it at any time waits for the worker.

#include <QDialog>

#include <memory>

#include "protocol/password_jobs.h"

class QPushButton;
class QTimer;
class QTreeWidget;

namespace ksw {

class PasswordProgressDialog : public QDialog {
    Q_OBJECT
public:
    // macColumnWidth: 100 for a password change, 120 for an unlock.
    PasswordProgressDialog(std::unique_ptr<PasswordJob> job, int macColumnWidth, QWidget* parent = nullptr);
    ~PasswordProgressDialog() override;

    QTreeWidget* list() const { return list_; }
    QPushButton* button() const { return button_; }
    const PasswordJob& job() const { return *job_; }

public slots:
    void reject() override;
    void accept() override { reject(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    std::unique_ptr<PasswordJob> job_;
    QTreeWidget* list_;
    QPushButton* button_;
    QTimer* timer_;
    bool started_ = false;
};

}  // namespace ksw
