#pragma once
// "Import Configuration": one configuration file applied to each selected device in turn, one
// row per device with its progress. The run starts half a second after the dialog opened and
// goes one device at a time; the OK button, which ends the dialog, is enabled once every
// device was handled. A run stopped by a file without the header leaves OK disabled and the
// dialog is closed with its close box.

#include <QDialog>

#include <filesystem>
#include <memory>
#include <vector>

#include "config/transfer/import_driver.h"

class QPushButton;
class QTimer;
class QTreeWidget;

namespace ksw {

class ImportFileDialog : public QDialog {
    Q_OBJECT
public:
    // operations does the work on the devices; it must outlive the dialog.
    ImportFileDialog(const std::filesystem::path& path, const std::vector<DeviceRecord>& devices,
                ImportOperations& operations, QWidget* parent = nullptr);
    ~ImportFileDialog() override;

    QTreeWidget* list() const { return list_; }
    QPushButton* okButton() const { return ok_; }
    const ImportDriver& driver() const { return *driver_; }
    // Until the last step: closing is refused then, as the devices' own dialogs are the only
    // places to cancel.
    bool running() const { return running_; }

public slots:
    void reject() override;

private:
    class Prompts;

    void step();
    void render();

    std::unique_ptr<Prompts> prompts_;
    std::unique_ptr<ImportDriver> driver_;
    QTreeWidget* list_;
    QPushButton* ok_;
    QTimer* stepTimer_;
    bool running_ = false;
};

}  // namespace ksw
