#pragma once
// The main window: menu bar, toolbar, status bar, and a splitter with the device list on the
// left and the information view on the right. Every command goes to the device list, whichever
// pane has the focus.

#include <QMainWindow>

#include <map>

#include "app/ksw_list_view.h"

class QSplitter;
class QToolBar;

namespace ksw {

class KswInfoView;

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The table is the document: it outlives the window.
    MainFrame(DeviceTable& table, ListServices services, QWidget* parent = nullptr);

    KswListView* listView() const { return list_; }
    KswInfoView* infoView() const { return info_; }
    QToolBar* commandBar() const { return toolBar_; }
    QSplitter* splitter() const { return splitter_; }
    // The action of a command, also of those the menus and the toolbar do not offer.
    QAction* commandAction(Command command) const { return actions_.at(command); }

    // Enables every command by its rule for the list's current selection.
    void updateCommandStates();

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createClient(DeviceTable& table, ListServices services);
    void removeHiddenCommands();
    void showAbout();

    std::map<Command, QAction*> actions_;
    QToolBar* toolBar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    KswListView* list_ = nullptr;
    KswInfoView* info_ = nullptr;
};

}  // namespace ksw
