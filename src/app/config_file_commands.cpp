// The configuration file commands of the list view: Export Configuration (the focused device
// into a file) and Import Configuration (one file into every selected device).

#include <QApplication>
#include <QFileDialog>

#include <optional>

#include "app/ksw_list_view.h"
#include "platform/prompter.h"
#include "config/transfer/config_transfer.h"
#include "config/transfer/import_driver.h"
#include "config/ui/import_file_dialog.h"

namespace ksw {

namespace {

// "All files" matches names without a dot too, as the operator expects on this platform.
const QStringList kConfigFileFilters = {"ini files (*.ini)", "All files (*)"};

// The file dialog of both commands: a save dialog that asks before replacing a file, or an
// open dialog that accepts only an existing file. Nothing when cancelled.
std::optional<std::filesystem::path> chooseConfigFile(QWidget* parent, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setObjectName("configFileDialog");
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(kConfigFileFilters);
    dialog.setDefaultSuffix("ini");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace

void KswListView::exportConfig() {
    DeviceRecord* record = focusedRecord();
    if (!record) return;
    if (isVideoServerByType(record->modelId)) {
        // Refused before the file dialog: there is nothing to choose a file for.
        showMessage(MessageIcon::Information, runExport(*record, {}, services_.context()).text);
        return;
    }
    const auto path = chooseConfigFile(this, QFileDialog::AcceptSave);
    if (!path) return;
    // The export talks to the device on this thread; the window waits with it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportOutcome outcome = runExport(*record, *path, services_.context());
    QApplication::restoreOverrideCursor();
    showMessage(MessageIcon::Information, outcome.text);
}

void KswListView::importConfig() {
    const std::vector<size_t> rows = selection().selected;
    const auto path = chooseConfigFile(this, QFileDialog::AcceptOpen);
    if (!path) return;
    std::vector<DeviceRecord> devices;
    for (size_t row : rows) devices.push_back(table_.at(row));
    ChannelImportOperations operations(services_.context());
    {
        ImportFileDialog dialog(*path, devices, operations, this);
        dialog.exec();
        // The dialog is modal: the table kept its rows while it ran.
        const std::vector<ImportEntry>& entries = dialog.driver().entries();
        for (size_t i = 0; i < entries.size() && i < rows.size(); ++i)
            if (entries[i].applied) followAppliedImport(table_.at(rows[i]), *entries[i].applied);
    }
    refreshRows();
}

}  // namespace ksw
