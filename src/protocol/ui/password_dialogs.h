#pragma once
// The two password input dialogs: the change-password form ("Dialog") and "Input Password".
// Both show the fixed user name "admin".

#include <QDialog>

class QLineEdit;

namespace ksw {

class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(QWidget* parent = nullptr);

    QString oldPassword() const;
    QString newPassword() const;
    QString confirmation() const;
    QLineEdit* oldEdit() const { return old_; }
    QLineEdit* newEdit() const { return new_; }
    QLineEdit* confirmEdit() const { return confirm_; }

public slots:
    // Stays open with "confirm password mismatch" when the two new passwords differ.
    void accept() override;

private:
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* confirm_;
};

class InputPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputPasswordDialog(QWidget* parent = nullptr);

    QString password() const;
    QLineEdit* edit() const { return edit_; }

private:
    QLineEdit* edit_;
};

}  // namespace ksw
