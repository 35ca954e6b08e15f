// The Firmware menu's commands of the list view: Upgrade, BIOS, FB.bin and Nova30. Each checks
// that every selected device may be used, asks for the image, runs the Upgrade Firmware dialog
// over the selection and then asks whether to search again.

#include <QFileDialog>
#include <QStringList>

#include <filesystem>
#include <optional>

#include "app/ksw_list_view.h"
#include "firmware/firmware_kinds.h"
#include "firmware/ui/upgrade_firm_dialog.h"
#include "platform/path_pinner.h"
#include "platform/prompter.h"

namespace ksw {

namespace {

FirmwareKind kindOf(Command command) {
    switch (command) {
    case Command::Bios: return FirmwareKind::Bios;
    case Command::FbBin: return FirmwareKind::FbBin;
    case Command::Nova30: return FirmwareKind::Nova30;
    default: return FirmwareKind::Firmware;
    }
}

// An existing file, with the kind's filters and default extension; nothing when cancelled.
std::optional<std::filesystem::path> chooseImage(QWidget* parent, FirmwareKind kind) {
    const FirmwareKindInfo& info = firmwareKindInfo(kind);
    QStringList filters;
    for (const std::string& filter : info.filters) filters << QString::fromStdString(filter);
    QFileDialog dialog(parent);
    dialog.setObjectName("firmwareFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(info.defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace

void KswListView::upgradeFirmware(Command command) {
    const std::vector<size_t> rows = selection().selected;
    if (rows.empty() || refuseInaccessible(rows)) return;
    const FirmwareKind kind = kindOf(command);
    const auto image = chooseImage(this, kind);
    if (!image) return;
    {
        auto session = std::make_unique<UpgradeSession>(services_.context());
        for (size_t row : rows) session->addEntry(table_.at(row), uploadCodeFor(kind, table_.at(row)), *image);
        CUpgradeFirm dialog(std::move(session), this);
        dialog.exec();
    }  // the session has joined its workers and removed the paths it pinned
    askRefresh();
}

}  // namespace ksw
