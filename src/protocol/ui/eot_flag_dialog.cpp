/*
 * Shows a check box and a digits-only hours field seeded from the form's defaults. On OK it copies
 * both into the form and lets the form decide. The form's accept returns an optional refusal text:
 * if there is one, it is shown as a warning and the dialog stays open; if not, the dialog closes
 * and form() holds the accepted values.
 */
#include "protocol/ui/eot_flag_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "platform/prompter.h"

namespace ksw {

EotFlagDialog::EotFlagDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("eotFlagDialog");
    setWindowTitle("Set EOT Flag");
    eot_ = new QCheckBox(this);
    eot_->setObjectName("eot");
    eot_->setChecked(form_.eot);
    hours_ = new QLineEdit(this);
    hours_->setObjectName("hours");
    // A number field: digits only.
    hours_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), hours_));
    // Goes through setHours so that the field text and form_.hours start out equal.
    setHours(form_.hours);
    auto* grid = new QGridLayout;
    grid->addWidget(eot_, 0, 0);
    grid->addWidget(new QLabel("EOT Flag\n", this), 0, 1);
    grid->addWidget(hours_, 1, 0);
    grid->addWidget(new QLabel("Burn Hours\n", this), 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &EotFlagDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &EotFlagDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 2);
    setLayout(grid);
}

void EotFlagDialog::setHours(int hours) {
    form_.hours = hours;
    hours_->setText(QString::number(hours));
}

void EotFlagDialog::accept() {
    bool ok = false;
    // The validator lets the field be empty or hold up to nine digits, which always fits in an
    // int. Empty text fails toInt, so ok is false and the hours become 0, which the form's check
    // then judges.
    const int hours = hours_->text().toInt(&ok);
    form_.eot = eot_->isChecked();
    form_.hours = ok ? hours : 0;
    // form_ is updated before the check, so even a refused attempt leaves the typed values in
    // form_.
    if (const auto refusal = form_.accept()) {
        showMessage(MessageIcon::Warning, *refusal);
        return;
    }
    QDialog::accept();
}

}  // namespace ksw
