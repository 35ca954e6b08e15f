#include "config/ui/import_file_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/net_text.h"
#include "discovery/ui/dialog_units.h"
#include "protocol/ui/modify_ip_dialog.h"
#include "protocol/ui/progress_list.h"

namespace ksw {

namespace {

constexpr int kStartDelayMs = 500;

// Shows a cursor shape for as long as it lives; nests with others.
class CursorOverride {
public:
    explicit CursorOverride(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~CursorOverride() { QApplication::restoreOverrideCursor(); }
    CursorOverride(const CursorOverride&) = delete;
    CursorOverride& operator=(const CursorOverride&) = delete;
};

}  // namespace

// The operator's side of a device's import: the Modify IP dialog in import mode.
class ImportFileDialog::Prompts : public ImportPrompts {
public:
    explicit Prompts(QWidget* owner) : owner_(owner) {}

    bool confirmNetworkChanges(const DeviceRecord&, DeviceRecord& copy, uint64_t changeMask) override {
        CursorOverride normal(Qt::ArrowCursor);  // the run's wait cursor is not for the operator's turn
        ModifyIpDialog dialog(copy, changeMask, owner_);
        dialog.setImportMode(true);
        return dialog.exec() == QDialog::Accepted;
    }

    std::optional<VideoLogin> askVideoLogin(const DeviceRecord&) override {
        // Video servers have no login dialog yet: an empty login lets their upload say that
        // they are not served, and the row reads "Import Fail".
        return VideoLogin{};
    }

private:
    QWidget* owner_;
};

ImportFileDialog::ImportFileDialog(const std::filesystem::path& path, const std::vector<DeviceRecord>& devices,
                         ImportOperations& operations, QWidget* parent)
    : QDialog(parent), prompts_(std::make_unique<Prompts>(this)) {
    driver_ = std::make_unique<ImportDriver>(path, devices, *prompts_, operations);
    setObjectName("importFileDialog");
    setWindowTitle("Import Configuration");
    resize(dialogUnits(265, 169));
    list_ = makeProgressList(this, 120);
    list_->header()->setStretchLastSection(false);  // the columns keep their widths
    list_->setColumnWidth(1, 250);
    for (const ImportEntry& entry : driver_->entries())
        addProgressRow(list_, QString::fromStdString(formatMac(entry.device.mac)),
                       QString::fromStdString(entry.progressText()));
    ok_ = new QPushButton("OK", this);
    ok_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, &ImportFileDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(ok_, 0, Qt::AlignRight);

    // One step per shot, restarted only after the step returned: a step that opens a dialog
    // or a message box runs a nested event loop, which must not start the next step.
    stepTimer_ = new QTimer(this);
    stepTimer_->setSingleShot(true);
    connect(stepTimer_, &QTimer::timeout, this, &ImportFileDialog::step);
    running_ = true;
    stepTimer_->start(kStartDelayMs);
}

ImportFileDialog::~ImportFileDialog() = default;

void ImportFileDialog::step() {
    bool more = false;
    {
        CursorOverride wait(Qt::WaitCursor);
        more = driver_->tick();
    }
    render();
    if (more) {
        // Back to the event loop first, so that the row just marked is drawn before its work.
        stepTimer_->start(0);
        return;
    }
    running_ = false;
    ok_->setEnabled(driver_->okEnabled());
}

void ImportFileDialog::render() {
    const std::vector<ImportEntry>& entries = driver_->entries();
    for (size_t i = 0; i < entries.size(); ++i)
        setProgress(list_, static_cast<int>(i), QString::fromStdString(entries[i].progressText()));
}

void ImportFileDialog::reject() {
    if (running_) return;
    QDialog::reject();
}

}  // namespace ksw
