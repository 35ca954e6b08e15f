/*
 * Shows a list filled from a ProgressSource: one row per source row with its MAC and progress
 * text, and a button whose text the source also supplies. The first show calls begin and starts a
 * 100 ms timer. Each tick advances the source and re-renders every row and the button, and stops
 * the timer once the source is finished. The button, accept, reject and the destructor all call
 * end.
 */
#include "protocol/ui/progress_dialog.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "discovery/ui/dialog_units.h"
#include "protocol/ui/progress_list.h"

namespace ksw {

ProgressDialog::ProgressDialog(std::unique_ptr<ProgressSource> source, const ProgressDialogLook& look, QWidget* parent)
    : QDialog(parent), source_(std::move(source)) {
    setObjectName(look.objectName);
    setWindowTitle(look.title);
    resize(dialogUnits(look.widthUnits, look.heightUnits));
    list_ = makeProgressList(this, look.macColumnWidth, look.progressColumnWidth);
    // The row count is read only here; render later updates these rows by index and never adds
    // any.
    for (size_t i = 0; i < source_->rowCount(); ++i)
        addProgressRow(list_, QString::fromStdString(source_->rowMacText(i)),
                       QString::fromStdString(source_->rowProgressText(i)));
    button_ = new QPushButton(QString::fromStdString(source_->buttonText()), this);
    connect(button_, &QPushButton::clicked, this, &ProgressDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(button_, 0, Qt::AlignRight);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &ProgressDialog::onTick);
}

ProgressDialog::~ProgressDialog() { source_->end(); }

void ProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    source_->begin();
    timer_->start();
}

void ProgressDialog::onTick() {
    // A timeout that arrives while a tick is still inside a nested event loop returns here instead
    // of ticking the source a second time.
    if (ticking_) return;
    ticking_ = true;
    source_->tick();
    render();
    ticking_ = false;
}

void ProgressDialog::render() {
    for (size_t i = 0; i < source_->rowCount(); ++i)
        setProgress(list_, static_cast<int>(i), QString::fromStdString(source_->rowProgressText(i)));
    button_->setText(QString::fromStdString(source_->buttonText()));
    // After the source is finished the timer stops, so the rows keep their last text without
    // further polling.
    if (source_->finished()) timer_->stop();
}

void ProgressDialog::reject() {
    timer_->stop();
    source_->end();
    render();
    QDialog::reject();
}

}  // namespace ksw
