/*
 * Builds the two password dialogs from shared helpers: masked line edits and an OK/Cancel box
 * wired to the dialog's accept and reject. On OK, the change dialog checks through
 * checkPasswordConfirmation that the new and confirmation passwords agree, and stays open with an
 * error if they do not. The input dialog has no check of its own and only limits its field to
 * kPasswordMax characters. Callers read the entered texts through the getters once the dialog has
 * closed.
 */
#include "protocol/ui/password_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/prompter.h"
#include "protocol/password_jobs.h"
#include "protocol/frames.h"

namespace ksw {

namespace {

QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// QDialog::accept is virtual, so connecting to it still runs a subclass override such as
// ChangePasswordDialog::accept.
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("changePasswordDialog");
    setWindowTitle("Dialog");
    old_ = passwordEdit(this, "oldPassword");
    new_ = passwordEdit(this, "newPassword");
    confirm_ = passwordEdit(this, "confirmPassword");
    auto* form = new QFormLayout;
    // The user name is a fixed label, not an editable field.
    form->addRow("User name :", new QLabel(kAdminUser, this));
    form->addRow("Old Password :", old_);
    form->addRow("New Password :", new_);
    form->addRow("Confirm Password :", confirm_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

QString ChangePasswordDialog::oldPassword() const { return old_->text(); }
QString ChangePasswordDialog::newPassword() const { return new_->text(); }
QString ChangePasswordDialog::confirmation() const { return confirm_->text(); }

void ChangePasswordDialog::accept() {
    // The old password is not checked here; only the two new entries are compared with each other.
    const auto refusal = checkPasswordConfirmation(new_->text().toStdString(), confirm_->text().toStdString());
    if (refusal) {
        showMessage(MessageIcon::Error, *refusal);
        return;
    }
    QDialog::accept();
}

InputPasswordDialog::InputPasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("inputPasswordDialog");
    setWindowTitle("Input Password");
    edit_ = passwordEdit(this, "password");
    // Only this dialog sets a length limit; the change dialog's fields have none.
    edit_->setMaxLength(static_cast<int>(kPasswordMax));
    auto* form = new QFormLayout;
    form->addRow("UserName:", new QLabel(kAdminUser, this));
    form->addRow("Password:", edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

QString InputPasswordDialog::password() const { return edit_->text(); }

}  // namespace ksw
