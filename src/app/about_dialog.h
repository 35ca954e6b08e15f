#pragma once
// "About Utility": the program's icon, name and version.

#include <QDialog>

namespace ksw {

constexpr const char* kDisplayName = "Kestrelwire Configurator";
constexpr const char* kVersionText = "V5.3 build 15123011";

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace ksw
