/*
 * Builds the Modify IP Address dialog over a ModifyIpForm made from the device copy and the change
 * mask. The form holds all state: the widgets are seeded from it at construction, readControls
 * copies the ticks and the chosen mode back into it, and refreshEnabled asks it which fields and
 * mode buttons to enable. Every box click runs readControls and then refreshEnabled. On OK the
 * addresses are copied into the form, and its accept either returns a refusal message or lets the
 * dialog close.
 */
#include "protocol/ui/modify_ip_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/prompter.h"
#include "discovery/ui/dialog_units.h"
#include "discovery/ui/ip_address_edit.h"

namespace ksw {

namespace {

constexpr const char* kImportExplanation =
    "This dialog displays the import file settings which will be applied to selected server. You can make any "
    "modification before pressing \"OK\".";

// Pairs an address item with its check box label and object name; the field gets the name, and the
// box gets the name plus "Box".
struct BoxEntry {
    ModifyIpItem item;
    const char* text;
    const char* name;
};
// The address rows, top to bottom.
constexpr BoxEntry kAddressBoxes[] = {
    {ModifyIpItem::IpAddress, "IP Address", "ipAddress"}, {ModifyIpItem::Netmask, "Netmask", "netmask"},
    {ModifyIpItem::Gateway, "Gateway", "gateway"},        {ModifyIpItem::Dns1, "DNS IP", "dns1"},
    {ModifyIpItem::Dns2, "DNS 2 IP", "dns2"},
};

}  // namespace

ModifyIpDialog::ModifyIpDialog(DeviceRecord& copy, uint64_t changeMask, QWidget* parent)
    : QDialog(parent), form_(copy, changeMask) {
    setObjectName("modifyIpDialog");
    setWindowTitle("Modify IP Address");
    resize(dialogUnits(225, 248));
    auto* layout = new QVBoxLayout(this);
    buildInfoRows(layout);

    auto* grid = new QGridLayout;
    int row = 0;
    for (const BoxEntry& entry : kAddressBoxes) {
        auto* box = new QCheckBox(entry.text, this);
        box->setObjectName(QString(entry.name) + "Box");
        auto* field = new IpAddressEdit(this);
        field->setObjectName(entry.name);
        field->setAddress(form_.address(entry.item));
        // Widgets are stored at the item's enum value, so boxes_, fields_ and the form all index
        // an item the same way.
        boxes_[static_cast<size_t>(entry.item)] = box;
        fields_[static_cast<size_t>(entry.item)] = field;
        grid->addWidget(box, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    auto* autoIp = new QCheckBox("AUTOIP", this);
    autoIp->setObjectName("autoIpBox");
    // AUTOIP has a check box but no address field. The loop further down dereferences every slot
    // of boxes_, so each slot must be filled by then.
    boxes_[static_cast<size_t>(ModifyIpItem::AutoIp)] = autoIp;
    auto* modeRow = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        modes_[i] = new QRadioButton(QString::fromStdString(form_.modeButtonText(i)), this);
        modes_[i]->setObjectName(QString("mode%1").arg(i));
        // The button id equals its index, which is the same index that modeButtonText, modeButton
        // and setModeButton use.
        group->addButton(modes_[i], i);
        modeRow->addWidget(modes_[i]);
    }
    // The buttons sit in one exclusive group, so this picks the form's current mode.
    modes_[form_.modeButton()]->setChecked(true);
    grid->addWidget(autoIp, row, 0);
    grid->addLayout(modeRow, row, 1);
    layout->addLayout(grid);
    layout->addWidget(new QLabel("Tip: Click the check box to select/un-select change item.   ", this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ModifyIpDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ModifyIpDialog::reject);
    layout->addWidget(buttons);

    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i]->setChecked(form_.ticked(static_cast<ModifyIpItem>(i)));
        // clicked fires only on user action, not on the setChecked just above, so seeding the
        // boxes does not run readControls.
        connect(boxes_[i], &QCheckBox::clicked, this, [this] {
            readControls();
            refreshEnabled();
        });
    }
    // The Dns2 box and field are hidden, not removed: they stay in boxes_ and fields_ and are
    // still read on OK.
    if (!form_.showsDns2()) {
        box(ModifyIpItem::Dns2)->hide();
        field(ModifyIpItem::Dns2)->hide();
    }
    if (!form_.showsBootp()) modes_[2]->hide();
    // Sets the first enabled state from the ticks and the mode seeded above.
    refreshEnabled();
}

void ModifyIpDialog::buildInfoRows(QVBoxLayout* layout) {
    QWidget* page = this;
    auto* info = new QGridLayout;
    auto addRow = [&](int row, const char* label, const std::string& value, const char* name) {
        info->addWidget(new QLabel(label, page), row, 0);
        auto* text = new QLabel(QString::fromStdString(value), page);
        text->setObjectName(name);
        info->addWidget(text, row, 1);
    };
    addRow(0, "Model Name:", form_.modelText(), "modelName");
    addRow(1, "MAC address", form_.macText(), "macAddress");
    addRow(2, "Serial Number", form_.serialText(), "serialNumber");
    auto* importRow = new QHBoxLayout;
    importIcon_ = new QLabel(page);
    importIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    importText_ = new QLabel(kImportExplanation, page);
    importText_->setObjectName("importText");
    importText_->setWordWrap(true);
    importRow->addWidget(importIcon_);
    importRow->addWidget(importText_, 1);
    // The import explanation stays hidden until setImportMode(true) is called.
    importIcon_->hide();
    importText_->hide();
    layout->addLayout(info);
    layout->addLayout(importRow);
}

void ModifyIpDialog::setImportMode(bool on) {
    form_.setImportMode(on);
    importIcon_->setVisible(on);
    importText_->setVisible(on);
}

void ModifyIpDialog::readControls() {
    for (size_t i = 0; i < boxes_.size(); ++i) form_.setTicked(static_cast<ModifyIpItem>(i), boxes_[i]->isChecked());
    // With the exclusive group at most one button is checked, so setModeButton is called at most
    // once.
    for (int i = 0; i < 3; ++i)
        if (modes_[i]->isChecked()) form_.setModeButton(i);
}

void ModifyIpDialog::refreshEnabled() {
    for (QRadioButton* mode : modes_) mode->setEnabled(form_.modeButtonsEnabled());
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->setEnabled(form_.fieldEnabled(static_cast<ModifyIpItem>(i)));
}

void ModifyIpDialog::accept() {
    readControls();
    // Addresses are copied into the form only here, not on each click, so the form sees edited
    // addresses only when OK is pressed.
    for (size_t i = 0; i < fields_.size(); ++i) form_.setAddress(static_cast<ModifyIpItem>(i), fields_[i]->address());
    // On a refusal the dialog stays open, and form_ keeps the ticks and addresses just read.
    if (const auto refusal = form_.accept()) {
        // A plain box: no icon.
        showMessage(MessageIcon::None, *refusal);
        return;
    }
    QDialog::accept();
}

}  // namespace ksw
