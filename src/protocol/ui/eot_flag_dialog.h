#pragma once
// "Set EOT Flag": the EOT box and the burn hours (1 to 255) of the Set EOT Flag command.

#include <QDialog>

#include "protocol/batch_runner.h"

class QCheckBox;
class QLineEdit;

namespace ksw {

class EotFlagDialog : public QDialog {
    Q_OBJECT
public:
    explicit EotFlagDialog(QWidget* parent = nullptr);

    void setHours(int hours);
    // The values after OK.
    const EotFlagForm& form() const { return form_; }
    QCheckBox* eotBox() const { return eot_; }
    QLineEdit* hoursEdit() const { return hours_; }

public slots:
    // Hours outside 1 to 255 are refused with the range message; the dialog stays open.
    void accept() override;

private:
    EotFlagForm form_;
    QCheckBox* eot_;
    QLineEdit* hours_;
};

}  // namespace ksw
