#pragma once
// The device list: one row per record of the device table, and the place where every device
// command of the menus, the toolbar and the context menu arrives. It enables each command by
// its rule, runs its handler, and tells the information view which record has the focus.

#include <QTreeView>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "discovery/search_session.h"
#include "protocol/command_rules.h"
#include "protocol/device_context.h"

class QMenu;

namespace ksw {

class BatchRunner;
class DeviceListModel;

// What the list's commands need from outside; tests shorten the time-outs, record the pins
// where there is no test network, and catch the web console's address.
struct ListServices {
    SearchOptions search;  // its filter is replaced by each search
    ChannelTimeouts timeouts;
    std::shared_ptr<PathPinner> pinner;  // empty: the kernel's
    std::filesystem::path settingsPath;  // kswcfg.ini
    std::function<void(const std::string& url)> openUrl;  // empty: the desktop's browser

    PathPinner& pathPinner() const { return pinner ? *pinner : kernelPathPinner(); }
    // The context of one command: these time-outs and pinner, the installed prompter.
    DeviceContext context() const { return {timeouts, pathPinner(), prompter()}; }
};

class KswListView : public QTreeView {
    Q_OBJECT
public:
    KswListView(DeviceTable& table, ListServices services, QWidget* parent = nullptr);
    // Removes the ARP entries and host routes left for the listed devices.
    ~KswListView() override;

    ListSelection selection() const;
    bool isCommandEnabled(Command command) const;
    // Why the command's rule disables it for the selection, or nothing.
    std::optional<std::string> commandRefusal(Command command) const;
    // Runs the command's handler when its rule enables it.
    void runCommand(Command command);

    // Creates one row per record of the table, focuses and selects the first one and
    // refreshes: what a search ends with.
    void rebuildRows();
    // Rewrites every row from its record, then runs the selection handling.
    void refreshRows();
    // The focused row becomes selected; an extended-protocol switch is asked for its
    // information text; the information view is told which record to show.
    void handleSelection();
    // Double-click: Modify IP Address, or the web console of a "Vexon" device.
    void activateFocusedRow();
    // Sorts the table by the column (descending when its flag is set) and flips the flag.
    void sortTableBy(int column);
    bool nextSortDescending(int column) const { return sortDescending_.at(static_cast<size_t>(column)); }
    // The popup of the list, with each command enabled by its rule.
    std::unique_ptr<QMenu> makeContextMenu();

signals:
    // The record the information view shows (a table index), or -1 for none.
    void recordFocused(int index);
    // The selection changed: the menus and the toolbar re-evaluate their commands.
    void commandStatesChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void search(uint32_t filter);
    void specifyIp();
    void modifyIp();
    void changePassword();
    void unlock();
    void webConsole();
    void exportConfig();
    void importConfig();
    void plainBatch(uint8_t code);
    void setEotFlag();
    void upgradeFirmware(Command command);  // firmware_commands.cpp
    bool refuseInaccessible(const std::vector<size_t>& rows);
    void runBatch(std::unique_ptr<BatchRunner> runner, const std::vector<size_t>& rows, const char* title);
    void askRefresh();
    DeviceRecord* focusedRecord();

    DeviceTable& table_;
    ListServices services_;
    DeviceListModel* model_;
    std::array<bool, 6> sortDescending_;
};

}  // namespace ksw
