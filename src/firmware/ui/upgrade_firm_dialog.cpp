#include "firmware/ui/upgrade_firm_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "discovery/ui/dialog_units.h"

namespace ksw {

namespace {

constexpr int kMacColumnWidth = 100;
constexpr int kProgressColumnWidth = 300;

}  // namespace

CUpgradeFirm::CUpgradeFirm(std::unique_ptr<UpgradeSession> session, QWidget* parent)
    : QDialog(parent), session_(std::move(session)) {
    setObjectName("upgradeFirmDialog");
    setWindowTitle("Upgrade Firmware");
    resize(dialogUnits(309, 181));
    list_ = new QTreeWidget(this);
    list_->setObjectName("upgradeList");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(2);
    list_->setHeaderLabels({"MAC Address", "Progress"});
    list_->setColumnWidth(0, kMacColumnWidth);
    list_->setColumnWidth(1, kProgressColumnWidth);
    for (int c = 0; c < 2; ++c) list_->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    for (size_t i = 0; i < session_->entryCount(); ++i) {
        auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(session_->macText(i)), "Wait.."});
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setTextAlignment(1, Qt::AlignCenter);
    }
    button_ = new QPushButton("Cancel", this);
    button_->setObjectName("cancelButton");
    connect(button_, &QPushButton::clicked, this, &CUpgradeFirm::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(button_, 0, Qt::AlignRight);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &CUpgradeFirm::tick);
}

CUpgradeFirm::~CUpgradeFirm() { session_->cancel(); }

void CUpgradeFirm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    timer_->start();
}

void CUpgradeFirm::tick() {
    if (ticking_) return;
    ticking_ = true;
    const bool running = session_->tick();
    render();
    if (!running) timer_->stop();
    ticking_ = false;
}

void CUpgradeFirm::render() {
    for (size_t i = 0; i < session_->entryCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(i));
        const QString text = QString::fromStdString(session_->rowText(i));
        if (item && item->text(1) != text) item->setText(1, text);
    }
    button_->setText(QString::fromStdString(session_->buttonText()));
}

void CUpgradeFirm::reject() {
    timer_->stop();
    session_->cancel();
    QDialog::reject();
}

}  // namespace ksw
