/*
 * Helpers shared by the progress dialogs: they build the two-column list, append a row, and update
 * a row's progress text by its index.
 */
#include "protocol/ui/progress_list.h"

#include <QTreeWidget>

namespace ksw {

QTreeWidget* makeProgressList(QWidget* parent, int macColumnWidth, int progressColumnWidth) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName("progressList");
    // No expand decorations are drawn, since rows never have children.
    list->setRootIsDecorated(false);
    list->setColumnCount(2);
    list->setHeaderLabels({"MAC Address", "Progress"});
    list->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    list->setColumnWidth(0, macColumnWidth);
    list->setColumnWidth(1, progressColumnWidth);
    return list;
}

void addProgressRow(QTreeWidget* list, const QString& mac, const QString& progress) {
    auto* item = new QTreeWidgetItem(list, {mac, progress});
    item->setTextAlignment(0, Qt::AlignCenter);
    item->setTextAlignment(1, Qt::AlignCenter);
}

void setProgress(QTreeWidget* list, int row, const QString& progress) {
    // A row index with no item is skipped. The text is set only when it differs, so a 100 ms
    // re-render of unchanged text leaves the item alone.
    if (QTreeWidgetItem* item = list->topLevelItem(row); item && item->text(1) != progress) item->setText(1, progress);
}

}  // namespace ksw
