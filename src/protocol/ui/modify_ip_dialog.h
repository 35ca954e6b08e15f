#pragma once
// "Modify IP Address": edits the network settings of a copy of a device record. Each setting
// has a check box that enables its field; OK checks the addresses and writes them into the
// copy. The dialog sends nothing itself.

#include <QDialog>

#include <array>

#include "protocol/modify_ip_form.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace ksw {

class IpAddressEdit;

class ModifyIpDialog : public QDialog {
    Q_OBJECT
public:
    ModifyIpDialog(DeviceRecord& copy, uint64_t changeMask, QWidget* parent = nullptr);

    // Import mode shows the explanatory icon and text.
    void setImportMode(bool on);

    QCheckBox* box(ModifyIpItem item) const { return boxes_[static_cast<size_t>(item)]; }
    IpAddressEdit* field(ModifyIpItem item) const { return fields_.at(static_cast<size_t>(item)); }
    QRadioButton* modeButton(int index) const { return modes_.at(static_cast<size_t>(index)); }
    QLabel* importText() const { return importText_; }

public slots:
    // Refuses the first broadcast or multicast address with its message and stays open.
    void accept() override;

private:
    void buildInfoRows(QVBoxLayout* layout);
    void readControls();
    void refreshEnabled();

    ModifyIpForm form_;
    std::array<QCheckBox*, 6> boxes_{};
    std::array<IpAddressEdit*, kModifyIpAddressFields> fields_{};
    std::array<QRadioButton*, 3> modes_{};
    QLabel* importIcon_ = nullptr;
    QLabel* importText_ = nullptr;
};

}  // namespace ksw
