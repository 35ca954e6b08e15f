#pragma once
// "Send CMD Process" and "Set Flag Process": one row per device with its progress, jobs
// started by the 100 ms timer, one button that reads "Stop" and then "Close".

#include <QDialog>

#include <memory>

#include "protocol/batch_runner.h"

class QPushButton;
class QTimer;
class QTreeWidget;

namespace ksw {

class BatchProgressDialog : public QDialog {
    Q_OBJECT
public:
    BatchProgressDialog(std::unique_ptr<BatchRunner> runner, const QString& title, QWidget* parent = nullptr);
    ~BatchProgressDialog() override;

    QTreeWidget* list() const { return list_; }
    QPushButton* button() const { return button_; }
    const BatchRunner& runner() const { return *runner_; }

public slots:
    // The button: ends every running job and closes.
    void reject() override;
    void accept() override { reject(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onTick();
    void render();

    std::unique_ptr<BatchRunner> runner_;
    QTreeWidget* list_;
    QPushButton* button_;
    QTimer* timer_;
    bool started_ = false;
};

}  // namespace ksw
