/*
 * Builds the main window around the device list and the information view. One QAction is created
 * per kCommandEntries row and stored in actions_, and every trigger calls list_->runCommand. The
 * menus and the toolbar reuse those actions. removeHiddenCommands then takes some of them back out
 * of the menus, but they stay attached to the window. The constructor's order matters. Actions
 * must exist before createMenus and createToolBar look them up through commandAction, which throws
 * for a missing command. The View menu must exist before createToolBar inserts the toolbar toggle.
 * updateCommandStates runs on the list's signal and whenever a menu opens.
 */
#include "app/main_frame.h"

#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "app/about_dialog.h"
#include "app/ksw_info_view.h"

namespace ksw {

namespace {

// One row per command: its menu text, its prompt and its standard icon. SP_CustomBase stands for
// no icon, and a null prompt leaves the status tip and tooltip unset.
struct CommandEntry {
    Command command;
    const char* menuText;
    const char* prompt;  // status bar text, LF, tooltip
    QStyle::StandardPixmap icon;
};

// Each Command appears once here. A second row for the same command would replace the stored
// action in actions_ while the first action stayed on the window.
const CommandEntry kCommandEntries[] = {
    {Command::BroadcastSearch, "&Broadcast Search",
     "Broadcast search for all the Device Servers on loacl LAN\nBroadcast Search", QStyle::SP_BrowserReload},
    {Command::SpecifyIp, "&Specify IP Address",
     "Search for a Device Server with specific IP address\nSpecify by IP Address", QStyle::SP_FileDialogContentsView},
    {Command::Upgrade, "&Upgrade", "Upgrade firmware\nUpgrade Firmware", QStyle::SP_ArrowUp},
    {Command::Bios, "&BIOS", nullptr, QStyle::SP_CustomBase},
    {Command::FbBin, "FB.bin ", nullptr, QStyle::SP_CustomBase},
    {Command::Nova30, "Nova30 ", nullptr, QStyle::SP_CustomBase},
    {Command::ModifyIp, "&Modify IP Address", "Modify IP Address\nModify IP Address", QStyle::SP_FileDialogDetailedView},
    {Command::ExportConfig, "&Export Configuration", "Export configuration from the Device Server to file\nExport",
     QStyle::SP_DialogSaveButton},
    {Command::ImportConfig, "&Import Configuration", "Import configuration from file to the Device Server \nImport",
     QStyle::SP_DialogOpenButton},
    {Command::ChangePassword, "&Change password", "Change Password\nChange Password", QStyle::SP_DialogResetButton},
    {Command::Unlock, "&Unlock", "Input password to unlock Kestrelwire Server\nUnlock", QStyle::SP_DialogYesButton},
    {Command::WebConsole, "&Web Console", "Connect to Web Console\nWeb Console", QStyle::SP_DriveNetIcon},
    {Command::SetEotFlag, "Set EOT Flag", "Set EOT Flag\nSet EOT Flag", QStyle::SP_FileIcon},
    {Command::SetDefault, "Set Default", nullptr, QStyle::SP_CustomBase},
    {Command::ClearNova30, "Clear Nova30", nullptr, QStyle::SP_CustomBase},
    {Command::ConvertAvi, "&Convert to AVI ", "Convert PES files to AVI files\nConvert Files", QStyle::SP_MediaPlay},
};

// The commands the frame takes out of its menus; their handlers stay with the list.
const Command kHiddenCommands[] = {Command::Bios, Command::SetEotFlag, Command::FbBin, Command::Nova30,
                                   Command::ClearNova30};

// Because 0 marks a separator, a command whose value is 0 cannot be placed in kToolBarOrder.
constexpr int kSeparator = 0;

// The toolbar, left to right; 0 is a separator.
const int kToolBarOrder[] = {
    int(Command::BroadcastSearch), int(Command::SpecifyIp), kSeparator, int(Command::Upgrade), kSeparator,
    int(Command::ModifyIp), kSeparator, int(Command::ChangePassword), int(Command::Unlock), kSeparator,
    int(Command::ImportConfig), int(Command::ExportConfig), kSeparator, int(Command::WebConsole),
    int(Command::SetEotFlag), kSeparator, int(Command::ConvertAvi),
};

}  // namespace

// createClient runs before the menus, so list_ exists before any action can fire and before
// updateCommandStates queries it.
MainFrame::MainFrame(DeviceTable& table, ListServices services, QWidget* parent) : QMainWindow(parent) {
    setObjectName("mainFrame");
    createActions();
    createClient(table, std::move(services));
    createMenus();
    createToolBar();
    createStatusBar();
    removeHiddenCommands();
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    setWindowTitle(kDisplayName);
    resize(1000, 600);
    updateCommandStates();
}

void MainFrame::createActions() {
    for (const CommandEntry& entry : kCommandEntries) {
        auto* action = new QAction(entry.menuText, this);
        if (entry.prompt) {
            // The prompt "status\ntooltip" splits into two parts. value() returns an empty string
            // for a missing part, so a prompt without a LF gets an empty tooltip.
            const QStringList parts = QString(entry.prompt).split('\n');
            action->setStatusTip(parts.value(0));
            action->setToolTip(parts.value(1));
        }

        if (entry.icon != QStyle::SP_CustomBase) action->setIcon(style()->standardIcon(entry.icon));
        const Command command = entry.command;
        // The lambda reads list_ only when triggered, so it is fine that list_ is still null at
        // this point.
        connect(action, &QAction::triggered, this, [this, command] { list_->runCommand(command); });
        // Attached to the window, the action's shortcut works even after removeHiddenCommands has
        // taken it out of the menus.
        addAction(action);  // reachable even where no menu or toolbar offers it
        actions_[command] = action;
    }
}

void MainFrame::createClient(DeviceTable& table, ListServices services) {
    splitter_ = new QSplitter(Qt::Horizontal, this);
    // The splitter owns both panes. The list receives the services, and the information view only
    // reads the same table.
    list_ = new KswListView(table, std::move(services), splitter_);
    info_ = new KswInfoView(table, splitter_);
    splitter_->addWidget(list_);
    splitter_->addWidget(info_);
    splitter_->setSizes({575, 425});
    // Only the information pane grows when the window widens. 575 and 425 are the initial widths.
    splitter_->setStretchFactor(1, 1);
    setCentralWidget(splitter_);
    // The list drives the information view and the command states. Neither pane is told about the
    // other directly.
    connect(list_, &KswListView::recordFocused, info_, &KswInfoView::showRecord);
    connect(list_, &KswListView::commandStatesChanged, this, &MainFrame::updateCommandStates);
}

void MainFrame::createMenus() {
    QMenu* list = menuBar()->addMenu("&List Server");
    list->addAction(commandAction(Command::BroadcastSearch));
    list->addAction(commandAction(Command::SpecifyIp));
    list->addSeparator();
    list->addAction("E&xit", this, &QWidget::close);

    QMenu* firmware = menuBar()->addMenu("&Firmware");
    // Bios, FbBin and Nova30 are removed again by removeHiddenCommands, which leaves only Upgrade
    // in this menu.
    for (Command c : {Command::Upgrade, Command::Bios, Command::FbBin, Command::Nova30}) firmware->addAction(commandAction(c));

    QMenu* config = menuBar()->addMenu("&Configuration");
    config->addAction(commandAction(Command::ModifyIp));
    config->addSeparator();
    config->addAction(commandAction(Command::ExportConfig));
    config->addAction(commandAction(Command::ImportConfig));
    config->addSeparator();
    config->addAction(commandAction(Command::ChangePassword));
    config->addAction(commandAction(Command::Unlock));
    config->addSeparator();
    config->addAction(commandAction(Command::WebConsole));
    config->addSeparator();
    // SetEotFlag and ClearNova30 are removed later as hidden commands, so only Set Default remains
    // after the separator.
    for (Command c : {Command::SetEotFlag, Command::SetDefault, Command::ClearNova30}) config->addAction(commandAction(c));

    menuBar()->addMenu("Co&nvert")->addAction(commandAction(Command::ConvertAvi));

    QMenu* view = menuBar()->addMenu("&View");
    QAction* statusBarToggle = view->addAction("&Status Bar");
    statusBarToggle->setCheckable(true);
    statusBarToggle->setChecked(true);
    connect(statusBarToggle, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    // createToolBar finds this menu by its object name to insert the toolbar toggle.
    view->setObjectName("viewMenu");

    menuBar()->addMenu("&Help")->addAction("&About Configurator...", this, &MainFrame::showAbout);
    // Every action of the menu bar was added through addMenu and so carries a menu. States are
    // refreshed just before any menu opens.
    for (QAction* menu : menuBar()->actions())
        connect(menu->menu(), &QMenu::aboutToShow, this, &MainFrame::updateCommandStates);
}

void MainFrame::createToolBar() {
    toolBar_ = new QToolBar("Toolbar", this);
    toolBar_->setObjectName("toolBar");
    toolBar_->setIconSize(QSize(16, 15));
    // A value equal to kSeparator adds a separator. Any other value is cast back to a Command.
    for (int id : kToolBarOrder) {
        if (id == kSeparator) {
            toolBar_->addSeparator();
        } else if (id == int(Command::SetEotFlag)) {
            // The button keeps its place but is hidden; the command itself stays available.
            QAction* slot = toolBar_->addAction(commandAction(Command::SetEotFlag)->icon(), "Set EOT Flag");
            slot->setObjectName("setEotFlagButton");
            slot->setVisible(false);
        } else {
            toolBar_->addAction(commandAction(static_cast<Command>(id)));
        }
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
    // The toggle goes before the first action, &Status Bar. If the menu were empty, value(0) would
    // give null and insertAction would append the toggle instead.
    QMenu* view = menuBar()->findChild<QMenu*>("viewMenu");
    QAction* toggle = toolBar_->toggleViewAction();
    toggle->setText("&Toolbar");
    view->insertAction(view->actions().value(0), toggle);
}

void MainFrame::createStatusBar() {
    // The message pane falls back to "Ready" whenever no command prompt is shown.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty()) statusBar()->showMessage("Ready");
    });
    statusBar()->showMessage("Ready");
}

void MainFrame::removeHiddenCommands() {
    for (Command hidden : kHiddenCommands) {
        // The action is removed from every menu but stays owned by and attached to the window, so
        // commandAction and updateCommandStates still reach it.
        QAction* action = commandAction(hidden);
        for (QAction* menu : menuBar()->actions()) menu->menu()->removeAction(action);
    }
}

void MainFrame::updateCommandStates() {
    // Hidden commands are included too, because actions_ holds every entry.
    for (auto& [command, action] : actions_) {
        action->setEnabled(list_->isCommandEnabled(command));
        // A command its rule disables says why in its "What's This?" help, in the words kswcfg
        // refuses it with.
        const std::optional<std::string> refusal = list_->commandRefusal(command);
        // An enabled command gets an empty What's This text, which clears any earlier refusal.
        action->setWhatsThis(refusal ? QString::fromStdString(*refusal) : QString());
    }
}

void MainFrame::showAbout() {
    AboutDialog about(this);
    about.exec();
}

}  // namespace ksw
