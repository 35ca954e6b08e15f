/*
 * Shows the device table as a tree view and routes every device command to its handler. A
 * DeviceListModel has its row count set explicitly: rebuildRows creates the rows after a search,
 * and refreshRows rewrites them after a command. Mouse and key releases run handleSelection, which
 * selects the focused row and fetches that device's information. It then emits recordFocused so
 * the information view follows, or emits -1 and shows the error when the fetch fails. Header
 * clicks reorder the table itself. When the view is destroyed, it unpins the address of every
 * listed record.
 */
#include "app/ksw_list_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

#include "app/device_columns.h"
#include "app/device_list_model.h"
#include "platform/prompter.h"
#include "common/net_text.h"
#include "discovery/ui/search_dialog.h"
#include "discovery/ui/specify_ip_dialog.h"
#include "protocol/operations.h"

namespace ksw {

KswListView::KswListView(DeviceTable& table, ListServices services, QWidget* parent)
    : QTreeView(parent), table_(table), services_(std::move(services)), model_(new DeviceListModel(table, this)) {
    // Each column's first click sorts descending. sortTableBy flips the flag after every sort, so
    // two clicks on column 2 sort it descending and then ascending.
    sortDescending_.fill(true);
    setObjectName("deviceList");
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    // Widths are taken from kListColumns by position, so entry i must describe the model's column
    // i.
    for (size_t i = 0; i < kListColumns.size(); ++i) setColumnWidth(static_cast<int>(i), kListColumns[i].width);
    // The view does no sorting of its own: a click reorders the DeviceTable and rewrites the rows
    // from it.
    connect(header(), &QHeaderView::sectionClicked, this, &KswListView::sortTableBy);
    // Both a changed selection and a moved current index make the menus and the toolbar
    // re-evaluate their commands.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &KswListView::commandStatesChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &KswListView::commandStatesChanged);
    // The list keeps showing its selection as active when another pane has the focus.
    QPalette colours = palette();
    // Copies the active highlight colours into the inactive group, so a selected row looks the
    // same with or without the focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
}

// Runs through the pinner of the services, which falls back to the kernel's when no pinner is set.
// The table is only referenced, so it must still be alive here.
KswListView::~KswListView() {
    PathPinner& pinner = services_.pathPinner();
    for (const DeviceRecord& record : table_.records()) pinner.unpin(record.ipAddr);
}

// Leaves focused at its default when there is no current index. selectedRows lists rows in the
// order they were selected, so the sort turns a Ctrl-click of row 4 and then row 1 into {1, 4}.
ListSelection KswListView::selection() const {
    ListSelection s;
    const QModelIndex current = currentIndex();
    if (current.isValid()) s.focused = static_cast<size_t>(current.row());
    for (const QModelIndex& index : selectionModel()->selectedRows()) s.selected.push_back(static_cast<size_t>(index.row()));
    std::sort(s.selected.begin(), s.selected.end());
    return s;
}

// Enabled state and refusal are both worked out afresh from the rules, the table and the current
// selection on every call. Nothing is cached.
bool KswListView::isCommandEnabled(Command command) const { return commandEnabled(command, table_, selection()); }

std::optional<std::string> KswListView::commandRefusal(Command command) const {
    return ruleRefusal(command, table_, selection());
}

// Returns null when there is no current index, or when the current row lies past the end of the
// table, which happens while model rows outlive a table that has just been emptied.
DeviceRecord* KswListView::focusedRecord() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || static_cast<size_t>(current.row()) >= table_.size()) return nullptr;
    return &table_.at(static_cast<size_t>(current.row()));
}

// Every refresh also runs handleSelection, so the focused device is asked for its information
// again.
void KswListView::refreshRows() {
    model_->refreshRows();
    handleSelection();
}

void KswListView::handleSelection() {
    // Without a focused row there is nothing to show or to ask.
    DeviceRecord* record = focusedRecord();
    // Without a focused row there is nothing to show or to ask.
    if (table_.empty() || !record) return;
    // Taken before the fetch, so the emitted index is the row that was asked about.
    const int row = currentIndex().row();
    // Adds the focused row to the selection without clearing it. After a keyboard move the row
    // under the cursor therefore always counts as selected.
    selectionModel()->select(currentIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::optional<std::string> failure = fetchInfoOnSelection(*record, services_.context());
    // Only a successful fetch tells the information view to show the row. A failure clears that
    // view and reports the message.
    if (!failure) {
        emit recordFocused(row);
        return;
    }
    emit recordFocused(-1);
    showMessage(MessageIcon::Error, *failure);
}

// Calls the handler directly, so the command rules checked by runCommand are not consulted here.
// commandStatesChanged is not emitted either.
void KswListView::activateFocusedRow() {
    DeviceRecord* record = focusedRecord();
    if (!record) return;
    if (isVideoServerByName(*record)) {
        webConsole();
    } else {
        modifyIp();
    }
}

void KswListView::sortTableBy(int column) {
    // Header indices outside the column range are ignored, and no flag changes.
    if (column < 0 || column >= static_cast<int>(kListColumnCount)) return;
    bool& descending = sortDescending_[static_cast<size_t>(column)];
    sortDeviceTable(table_, static_cast<size_t>(column), descending);
    // The row count stays the same, so rewriting the existing rows is enough.
    refreshRows();
    descending = !descending;
}

void KswListView::search(uint32_t filter) {
    // The information view drops its record before the table changes under it.
    emit recordFocused(-1);
    model_->setRowCount(0);  // the dialog empties the table; no row may outlive its record
    // Works on a copy, so the stored search options keep their own filter. The broadcast passes
    // kAnySource and Specify IP passes one address.
    SearchOptions options = services_.search;
    options.filter = filter;
    {
        SearchDialog dialog(table_, options, services_.pathPinner(), this);
        dialog.exec();
    }
    rebuildRows();
}

void KswListView::rebuildRows() {
    // An empty table gets no current index. handleSelection then returns at once, and the
    // information view stays cleared.
    model_->setRowCount(table_.size());
    if (!table_.empty())
        selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    refreshRows();
    setFocus();
    // Makes the menus re-evaluate after every search, whatever the selection model reported.
    emit commandStatesChanged();
}

void KswListView::specifyIp() {
    SpecifyIpDialog dialog(this);
    // Cancelling the dialog starts no search. The entered address is converted to network order
    // and used as the search filter.
    if (dialog.exec() != QDialog::Accepted) return;
    search(toNetworkOrder(dialog.address()));
}

void KswListView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class runs first, so the current index has already moved when handleSelection reads
    // it.
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) handleSelection();
}

void KswListView::keyReleaseEvent(QKeyEvent* event) {
    QTreeView::keyReleaseEvent(event);
    // Auto-repeated releases are skipped. Holding an arrow key fetches information only for the
    // row where the key is finally released, not for every row passed.
    if (!event->isAutoRepeat()) handleSelection();
}

void KswListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) activateFocusedRow();
}

void KswListView::contextMenuEvent(QContextMenuEvent* event) {
    // No menu appears without a focused record, or when the event's position lies outside the
    // viewport, for example over the header.
    if (!focusedRecord()) return;
    if (!viewport()->rect().contains(viewport()->mapFromGlobal(event->globalPos()))) return;
    // The menu lives only for the call. The queued connections let each chosen command run after
    // the popup has closed.
    std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
}

std::unique_ptr<QMenu> KswListView::makeContextMenu() {
    struct Item {
        const char* text;
        Command command;
    };
    // An entry with null text stands for a separator. Each action's enabled state is fixed from
    // the rules when the menu is built.
    static const Item kItems[] = {
        {"Unlock", Command::Unlock}, {"ChangePassword", Command::ChangePassword}, {nullptr, {}},
        {"Modify Configuration", Command::ModifyIp}, {"Upgrade Firmware", Command::Upgrade}, {nullptr, {}},
        {"Export Configuration", Command::ExportConfig}, {"Import Configuration", Command::ImportConfig},
        {nullptr, {}}, {"&Web Console", Command::WebConsole},
    };
    auto menu = std::make_unique<QMenu>(this);
    for (const Item& item : kItems) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setEnabled(isCommandEnabled(item.command));
        const Command command = item.command;
        // Queued: the command runs after the popup has closed.
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); }, Qt::QueuedConnection);
    }
    return menu;
}

}  // namespace ksw
