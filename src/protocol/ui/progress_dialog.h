#pragma once
// The progress dialog of the batch commands ("Send CMD Process", "Set Flag Process"), of
// Change password and Unlock, and of Upgrade Firmware: one row per device with its MAC address and progress word, and
// one button. Everything it shows comes from its ProgressSource, which it ticks from a 100 ms
// timer; closing it in any way ends the work as the button does and waits for the workers.

#include <QDialog>

#include <memory>

#include "protocol/progress_source.h"

class QPushButton;
class QTimer;
class QTreeWidget;

namespace ksw {

// How one use of the dialog looks.
struct ProgressDialogLook {
    const char* objectName;
    const char* title;
    int widthUnits;   // dialog units
    int heightUnits;
    int macColumnWidth;  // pixels
    int progressColumnWidth = 100;
};

inline constexpr ProgressDialogLook kPasswordProgressLook{"passwordProgressDialog", "Dialog", 309, 181, 100};
inline constexpr ProgressDialogLook kUnlockProgressLook{"passwordProgressDialog", "Dialog", 309, 181, 120};
inline constexpr ProgressDialogLook batchProgressLook(const char* title) {
    return {"batchProgressDialog", title, 314, 178, 100};
}

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    ProgressDialog(std::unique_ptr<ProgressSource> source, const ProgressDialogLook& look, QWidget* parent = nullptr);
    ~ProgressDialog() override;

    QTreeWidget* list() const { return list_; }
    QPushButton* button() const { return button_; }
    const ProgressSource& source() const { return *source_; }

public slots:
    // The button and every other way of closing.
    void reject() override;
    void accept() override { reject(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onTick();
    void render();

    std::unique_ptr<ProgressSource> source_;
    QTreeWidget* list_;
    QPushButton* button_;
    QTimer* timer_;
    bool started_ = false;
    bool ticking_ = false;  // a message box shown from a tick runs its own event loop
};

}  // namespace ksw
