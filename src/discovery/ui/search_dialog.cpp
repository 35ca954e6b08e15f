/*
 * Builds the Broadcast Search window around a SearchSession: a four-column list, a status label
 * and a Stop button. The first time the dialog is shown, it starts the session and a timer at the
 * session's tick period. Each timeout ticks the session and redraws; when the session reports its
 * end, the timer stops and the dialog closes as Accepted. Stop, and any other route through
 * reject, stops the timer and then the session before closing. The destructor stops the session
 * too.
 */
#include "discovery/ui/search_dialog.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "discovery/ui/dialog_units.h"

namespace ksw {

namespace {

struct Column {
    const char* header;
    int width;
};
constexpr Column kColumns[] = {{"Model", 110}, {"IP Address", 100}, {"MAC Address", 120}, {"Progress", 100}};

}  // namespace

SearchDialog::SearchDialog(DeviceTable& table, const SearchOptions& options, PathPinner& pinner, QWidget* parent)
    : QDialog(parent), session_(table, options, pinner) {
    setObjectName("searchDialog");
    setWindowTitle("Broadcast Search");
    // Converts 362 by 162 dialog units: 362 * 3 / 2 = 543 pixels wide, 162 * 13 / 8 = 263 pixels
    // high.
    resize(dialogUnits(362, 162));

    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setColumnCount(4);
    QStringList headers;
    for (const Column& c : kColumns) headers << c.header;
    list_->setHeaderLabels(headers);
    // kColumns has exactly the four entries that setColumnCount(4) declares.
    for (int i = 0; i < 4; ++i) list_->setColumnWidth(i, kColumns[i].width);

    auto* group = new QGroupBox("Status", this);
    status_ = new QLabel(group);
    status_->setObjectName("status");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(status_);

    stop_ = new QPushButton("Stop", this);
    stop_->setAutoDefault(false);
    connect(stop_, &QPushButton::clicked, this, &SearchDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(group);
    layout->addWidget(stop_, 0, Qt::AlignRight);

    timer_ = new QTimer(this);
    timer_->setInterval(options.tickMs);
    connect(timer_, &QTimer::timeout, this, &SearchDialog::onTick);
    render();
}

SearchDialog::~SearchDialog() { session_.stop(); }

QString SearchDialog::statusText() const { return status_->text(); }

void SearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // started_ keeps a later show, after a hide, from starting the session a second time.
    if (!started_) {
        started_ = true;
        session_.start();
        timer_->start();
    }
}

void SearchDialog::onTick() {
    const bool more = session_.tick();
    render();
    if (!more) {
        timer_->stop();
        // Closes through done() because accept() is overridden to do nothing.
        done(QDialog::Accepted);
    }
}

// One list item per row index. Model, IP and MAC are written only when the item is created; after
// that, only the progress column is refreshed.
void SearchDialog::render() {
    const auto& rows = session_.rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int index = static_cast<int>(i);
        QTreeWidgetItem* item = list_->topLevelItem(index);
        if (!item) {
            item = new QTreeWidgetItem(list_);
            item->setText(0, QString::fromStdString(rows[i].model));
            item->setText(1, QString::fromStdString(rows[i].ipAddress));
            item->setText(2, QString::fromStdString(rows[i].macAddress));
        }
        item->setText(3, QString::fromStdString(rows[i].progress));
    }
    status_->setText(QString::fromStdString(session_.statusText()));
}

void SearchDialog::reject() {
    timer_->stop();
    // The session is stopped and its worker ended before the dialog closes.
    session_.stop();
    QDialog::reject();
}

}  // namespace ksw
