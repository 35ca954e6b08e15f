/*
 * A Qt dialog that renders a BatchRunner as one list row per job, each starting as "Wait..". After
 * the first show, a 100 ms timer ticks the runner and rewrites every row; once the runner has
 * finished, the timer stops and the "Stop" button reads "Close". Both the button and the
 * destructor stop the runner.
 */
#include "protocol/ui/batch_progress_dialog.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "discovery/ui/dialog_units.h"
#include "protocol/ui/progress_list.h"

namespace ksw {

BatchProgressDialog::BatchProgressDialog(std::unique_ptr<BatchRunner> runner, const QString& title, QWidget* parent)
    : QDialog(parent), runner_(std::move(runner)) {
    setObjectName("batchProgressDialog");
    setWindowTitle(title);
    resize(dialogUnits(314, 178));
    list_ = makeProgressList(this, 100);
    for (size_t i = 0; i < runner_->jobCount(); ++i) addProgressRow(list_, QString::fromStdString(runner_->macText(i)), "Wait..");
    button_ = new QPushButton("Stop", this);
    connect(button_, &QPushButton::clicked, this, &BatchProgressDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(button_, 0, Qt::AlignRight);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &BatchProgressDialog::onTick);
}

// The runner is stopped here as well, so destroying the dialog without rejecting it still ends the
// work.
BatchProgressDialog::~BatchProgressDialog() { runner_->stop(); }

void BatchProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but started_ makes the timer start only on the first
    // show.
    if (started_) return;
    started_ = true;
    timer_->start();
}

void BatchProgressDialog::onTick() {
    runner_->tick();
    render();
}

void BatchProgressDialog::render() {
    for (size_t i = 0; i < runner_->jobCount(); ++i)
        setProgress(list_, static_cast<int>(i), QString::fromStdString(runner_->progressText(i)));
    // Stopping the timer here means no more ticks reach a finished runner; the button then only
    // closes the dialog.
    if (runner_->finished()) {
        button_->setText("Close");
        timer_->stop();
    }
}

void BatchProgressDialog::reject() {
    // The timer is stopped before the runner, so no tick runs against a stopping runner; both Stop
    // and Close come here.
    timer_->stop();
    runner_->stop();
    QDialog::reject();
}

}  // namespace ksw
