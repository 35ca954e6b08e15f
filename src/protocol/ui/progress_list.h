#pragma once
// The two-column list of the progress dialogs: "MAC Address" and "Progress", both centred.

#include <QString>

class QTreeWidget;
class QWidget;

namespace ksw {

QTreeWidget* makeProgressList(QWidget* parent, int macColumnWidth, int progressColumnWidth = 100);
void addProgressRow(QTreeWidget* list, const QString& mac, const QString& progress);
void setProgress(QTreeWidget* list, int row, const QString& progress);

}  // namespace ksw
