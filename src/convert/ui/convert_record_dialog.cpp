#include "convert/ui/convert_record_dialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "convert/dir_read.h"
#include "discovery/ui/dialog_units.h"

namespace ksw {

namespace {

// The item data that keeps a row's path as the file system spelled it, so that a name
// which is not valid UTF-8 still reaches the converter unchanged.
constexpr int kPathRole = Qt::UserRole;

QString folderBrowser(QWidget* parent) {
    return QFileDialog::getExistingDirectory(parent, "Open Folder ", QString(), QFileDialog::ShowDirsOnly);
}

}  // namespace

CConvertRecord::CConvertRecord(QWidget* parent, ConvertRunner::ConvertFn convert)
    : QDialog(parent),
      runner_(convert ? std::make_unique<ConvertRunner>(std::move(convert)) : std::make_unique<ConvertRunner>()),
      chooseFolder_(folderBrowser) {
    setObjectName("convertDialog");
    setWindowTitle("Convert PES To AVI");
    resize(dialogUnits(291, 237));

    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({"File Path", "Convert Results"});
    list_->setColumnWidth(0, 279);
    list_->setColumnWidth(1, 100);

    convert_ = new QPushButton("Convert ", this);
    folder_ = new QPushButton("Folder...", this);
    connect(convert_, &QPushButton::clicked, this, &CConvertRecord::convertSelected);
    connect(folder_, &QPushButton::clicked, this, &CConvertRecord::pickFolder);

    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    progress_->hide();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(convert_);
    buttons->addWidget(folder_);
    buttons->addStretch();
    auto* controls = new QHBoxLayout;
    controls->addWidget(buildModeGroup(), 1);
    controls->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(controls);
    layout->addWidget(progress_);

    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &CConvertRecord::onTick);
}

CConvertRecord::~CConvertRecord() = default;

QWidget* CConvertRecord::buildModeGroup() {
    auto* group = new QGroupBox("Convert Media Type", this);
    videoAudio_ = new QRadioButton("Video/Audio", group);
    videoOnly_ = new QRadioButton("Video", group);
    audioOnly_ = new QRadioButton("Audio", group);
    videoAudio_->setChecked(true);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(videoAudio_);
    layout->addWidget(videoOnly_);
    layout->addWidget(audioOnly_);
    return group;
}

void CConvertRecord::setPollInterval(int ms) { timer_->setInterval(ms); }

QRadioButton* CConvertRecord::modeButton(ConvertMode mode) const {
    switch (mode) {
    case ConvertMode::Video: return videoOnly_;
    case ConvertMode::Audio: return audioOnly_;
    default: return videoAudio_;
    }
}

ConvertMode CConvertRecord::selectedMode() const {
    if (videoOnly_->isChecked()) return ConvertMode::Video;
    if (audioOnly_->isChecked()) return ConvertMode::Audio;
    return ConvertMode::VideoAudio;
}

bool CConvertRecord::isRunning() const { return !runner_->state().done; }

void CConvertRecord::pickFolder() {
    const QString folder = chooseFolder_(this);
    if (folder.isEmpty()) return;
    // A run under way goes on with the paths it was given; its rows leave with the list.
    runRows_.clear();
    list_->clear();
    for (const std::string& path : findRecordings(QFile::encodeName(folder).toStdString())) {
        const QByteArray bytes = QByteArray::fromStdString(path);
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QFile::decodeName(bytes));
        item->setData(0, kPathRole, bytes);
    }
}

void CConvertRecord::convertSelected() {
    waitForRun();
    std::vector<std::string> files;
    std::vector<QTreeWidgetItem*> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (!item->isSelected()) continue;
        files.push_back(item->data(0, kPathRole).toByteArray().toStdString());
        rows.push_back(item);
    }
    if (!runner_->start(std::move(files), selectedMode())) return;
    runRows_ = std::move(rows);
    timer_->start();
    onTick();
}

void CConvertRecord::reject() {
    waitForRun();
    QDialog::reject();
}

// Blocks the UI thread until the worker has ended, as a second run or closing must; the
// worker never waits for this thread (its messages are queued), so this always returns.
void CConvertRecord::waitForRun() {
    if (!isRunning()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runner_->wait();
    QApplication::restoreOverrideCursor();
    onTick();
}

// One snapshot decides both what is drawn and whether the run is over, so the last result
// is never missed between the two.
void CConvertRecord::onTick() {
    const ConvertRunner::State state = runner_->state();
    render(state);
    if (state.done) timer_->stop();
}

void CConvertRecord::render(const ConvertRunner::State& state) {
    // A file the converter rejected leaves its row as it was.
    for (size_t i = 0; i < runRows_.size() && i < state.results.size(); ++i) {
        if (!state.results[i].empty()) runRows_[i]->setText(1, QString::fromStdString(state.results[i]));
    }
    progress_->setRange(0, state.count);
    progress_->setValue(state.position);
    progress_->setVisible(state.barVisible);
}

void openConvertDialog(QWidget* parent) {
    CConvertRecord dialog(parent);
    dialog.exec();
}

}  // namespace ksw
