/*
 * Asks for one IPv4 address. OK stores the field's value, while Cancel leaves the stored address
 * at its previous value, 0 at first.
 */
#include "discovery/ui/specify_ip_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "discovery/ui/ip_address_edit.h"

namespace ksw {

SpecifyIpDialog::SpecifyIpDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("specifyIpDialog");
    setWindowTitle("Search Server with IP Address");
    field_ = new IpAddressEdit(this);
    field_->setObjectName("address");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("IP Address", this));
    row->addWidget(field_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SpecifyIpDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SpecifyIpDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void SpecifyIpDialog::accept() {
    // Uses addressFieldValue, so the first octet is the most significant byte.
    // IpAddressEdit::address() would give network order instead. An empty field yields 0.
    address_ = addressFieldValue(field_->text());
    QDialog::accept();
}

}  // namespace ksw
