/*
 * Runs one PasswordJob while showing its MAC address and progress text in a one-row list. The job
 * starts on the first show, and a 100 ms timer re-renders the row until the job reports finished,
 * when the button turns to Close. The button, accept, reject and the destructor all close the job.
 */
#include "protocol/ui/password_progress_dialog.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "discovery/ui/dialog_units.h"
#include "protocol/ui/progress_list.h"

namespace ksw {

PasswordProgressDialog::PasswordProgressDialog(std::unique_ptr<PasswordJob> job, int macColumnWidth, QWidget* parent)
    : QDialog(parent), job_(std::move(job)) {
    setObjectName("passwordProgressDialog");
    setWindowTitle("Dialog");
    resize(dialogUnits(309, 181));
    list_ = makeProgressList(this, macColumnWidth);
    addProgressRow(list_, QString::fromStdString(job_->macText()), "Wait..");
    button_ = new QPushButton("OK", this);
    connect(button_, &QPushButton::clicked, this, &PasswordProgressDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(button_, 0, Qt::AlignRight);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &PasswordProgressDialog::render);
}

// The destructor closes the job too, which covers a dialog destroyed without going through reject.
PasswordProgressDialog::~PasswordProgressDialog() { job_->close(); }

void PasswordProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show; the flag makes the job and the timer start only once.
    if (started_) return;
    started_ = true;
    job_->start();
    timer_->start();
}

void PasswordProgressDialog::render() {
    setProgress(list_, 0, QString::fromStdString(job_->progressText()));
    if (job_->finished()) {
        button_->setText("Close");
        timer_->stop();
    }
}

void PasswordProgressDialog::reject() {
    timer_->stop();
    job_->close();  // the operation ends by its own time-outs
    // Renders once more after closing, so the row shows the job's last progress text.
    render();
    QDialog::reject();
}

}  // namespace ksw
