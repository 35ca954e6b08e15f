// The device command handlers of the list view.

#include <QDesktopServices>
#include <QUrl>

#include "app/ksw_list_view.h"
#include "convert/ui/convert_record_dialog.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "protocol/batch_runner.h"
#include "protocol/modify_ip_command.h"
#include "protocol/password_jobs.h"
#include "protocol/ui/eot_flag_dialog.h"
#include "protocol/ui/modify_ip_dialog.h"
#include "protocol/ui/password_dialogs.h"
#include "protocol/ui/progress_dialog.h"
#include "discovery/search_protocol.h"
#include "protocol/frames.h"

namespace ksw {

namespace {

// Asked after each batch command. A Yes starts a new broadcast search.
constexpr const char* kRefreshQuestion = "Do you want to refresh the Video or Kestrel Wire Server information ?";

}  // namespace

// A command that its rule disables is ignored without a message.
void KswListView::runCommand(Command command) {
    if (!isCommandEnabled(command)) return;
    switch (command) {
    case Command::BroadcastSearch: search(kAnySource); break;
    case Command::SpecifyIp: specifyIp(); break;
    case Command::ModifyIp: modifyIp(); break;
    case Command::ChangePassword: changePassword(); break;
    case Command::Unlock: unlock(); break;
    case Command::WebConsole: webConsole(); break;
    case Command::ExportConfig: exportConfig(); break;
    case Command::ImportConfig: importConfig(); break;
    case Command::SetDefault: plainBatch(CMD_SET_DEFAULT); break;
    case Command::ClearNova30: plainBatch(CMD_CLEAR_NOVA30); break;
    case Command::SetEotFlag: setEotFlag(); break;
    case Command::ConvertAvi: openConvertDialog(this); break;
    case Command::Upgrade: case Command::Bios: case Command::FbBin: case Command::Nova30: upgradeFirmware(command); break;
    // The commands are re-evaluated after every handler, and also for commands that have no case
    // here, because a handler may change the table or the selection.
    default: break;  // handlers that arrive with their subsystems
    }
    emit commandStatesChanged();
}

void KswListView::modifyIp() {
    DeviceRecord* record = focusedRecord();
    if (!record) return;
    // The callback shows the dialog over the record runModifyIp passes it, and reports whether the
    // user accepted.
    auto edit = [this](DeviceRecord& copy) {
        ModifyIpDialog dialog(copy, 0, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // Only an applied change rewrites the rows. A cancel or a refused change leaves them as they
    // were.
    if (runModifyIp(*record, services_.context(), edit) == ModifyIpOutcome::Applied) refreshRows();
}

void KswListView::changePassword() {
    DeviceRecord* record = focusedRecord();
    if (!record) return;
    ChangePasswordDialog input(this);
    // A cancelled dialog returns before any job is created, so nothing is sent to the device.
    if (input.exec() != QDialog::Accepted) return;
    ProgressDialog progress(PasswordJob::changePassword(*record, input.oldPassword().toStdString(),
                                                        input.newPassword().toStdString(), services_.context()),
                            kPasswordProgressLook, this);
    progress.exec();
    // The rows are rewritten once the progress dialog closes, whatever the job's outcome.
    refreshRows();
}

void KswListView::unlock() {
    DeviceRecord* record = focusedRecord();
    if (!record) return;
    InputPasswordDialog input(this);
    if (input.exec() != QDialog::Accepted) return;
    ProgressDialog progress(PasswordJob::unlock(*record, input.password().toStdString(), services_.context()),
                            kUnlockProgressLook, this);
    progress.exec();
    refreshRows();
}

void KswListView::webConsole() {
    DeviceRecord* record = focusedRecord();
    if (!record) return;
    const std::string url = webConsoleUrl(*record);
    // An installed openUrl takes the address instead of the desktop's browser.
    if (services_.openUrl) {
        services_.openUrl(url);
    } else {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    }
}

// Returns true when the rule refuses the rows, after showing its reason, so callers stop before
// building a batch.
bool KswListView::refuseInaccessible(const std::vector<size_t>& rows) {
    const auto refusal = accessibilityRefusal(table_, rows);
    if (refusal) showMessage(MessageIcon::Error, *refusal);
    return refusal.has_value();
}

void KswListView::runBatch(std::unique_ptr<BatchRunner> runner, const std::vector<size_t>& rows, const char* title) {
    // Adds one job per row, in the ascending order that selection() sorts them into. The progress
    // dialog takes ownership of the runner.
    for (size_t row : rows) runner->addJob(table_.at(row));
    ProgressDialog dialog(std::move(runner), batchProgressLook(title), this);
    dialog.exec();
}

void KswListView::plainBatch(uint8_t code) {
    const std::vector<size_t> rows = selection().selected;
    if (refuseInaccessible(rows)) return;
    runBatch(BatchRunner::plainCommand(code, services_.context()), rows, "Send CMD Process");
    // The question comes after the progress dialog has closed.
    askRefresh();
}

void KswListView::setEotFlag() {
    const std::vector<size_t> rows = selection().selected;
    if (refuseInaccessible(rows)) return;
    // The settings come from the configured path, or the default path when none is set, with the
    // path beside the program as the second location. They are loaded before the dialog so it
    // opens with the stored hours.
    IniFile settings(services_.settingsPath.empty() ? defaultSettingsPath() : services_.settingsPath,
                     besideProgramSettingsPath());
    settings.load();
    EotFlagDialog input(this);
    input.setHours(EotFlagForm::hoursFromSettings(settings));
    // A cancel runs no batch and asks no refresh question.
    if (input.exec() != QDialog::Accepted) return;
    const EotFlagForm& form = input.form();
    runBatch(BatchRunner::setFlag(form.firstValue(), form.secondValue(), services_.context()), rows, "Set Flag Process");
    askRefresh();
}

void KswListView::askRefresh() {
    if (!askYesNo(kRefreshQuestion)) return;
    // Posted: the search starts once this command has returned.
    QMetaObject::invokeMethod(this, [this] { runCommand(Command::BroadcastSearch); }, Qt::QueuedConnection);
}

}  // namespace ksw
