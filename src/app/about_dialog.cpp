/*
 * Builds the About box: the application's window icon at 32 pixels, or the style's computer icon
 * when no window icon is set, beside a line with the display name and version and a line of
 * description, with an OK button that closes the dialog as accepted.
 */
#include "app/about_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

namespace ksw {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("aboutDialog");
    setWindowTitle("About Utility");
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                        : QApplication::windowIcon().pixmap(32, 32));
    auto* name = new QLabel(QString("%1 %2").arg(kDisplayName, kVersionText), this);
    name->setObjectName("versionLine");
    auto* second = new QLabel("Configures Kestrelwire switches and Vexon video servers.", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AboutDialog::accept);
    auto* grid = new QGridLayout(this);
    // The icon and the OK button each span both text rows, aligned to the top, so the two lines
    // sit between them.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(name, 0, 1);
    grid->addWidget(second, 1, 1);
    grid->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
}

}  // namespace ksw
