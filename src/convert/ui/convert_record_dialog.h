#pragma once
// "Convert PES To AVI": the operator lists the recordings of a folder, selects some, picks
// what to keep and converts them on a worker thread; each converted row reads "  OK  ".
// The worker is the ConvertRunner; a timer renders its state into the list and the bar.

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "convert/convert_runner.h"

class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace ksw {

class CConvertRecord : public QDialog {
    Q_OBJECT
public:
    // Asks for the folder to list; an empty answer means the operator cancelled.
    using FolderChooser = std::function<QString(QWidget* parent)>;

    // Converts with the recording converter; convert, when given, replaces it.
    explicit CConvertRecord(QWidget* parent = nullptr, ConvertRunner::ConvertFn convert = {});
    ~CConvertRecord() override;  // waits for a running worker

    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }
    void setPollInterval(int ms);

    QTreeWidget* list() const { return list_; }
    QRadioButton* modeButton(ConvertMode mode) const;
    QPushButton* convertButton() const { return convert_; }
    QPushButton* folderButton() const { return folder_; }
    QProgressBar* progressBar() const { return progress_; }
    bool isRunning() const;

public slots:
    // "Folder...": lists the recordings of the chosen folder, not of its subfolders.
    void pickFolder();
    // "Convert ": waits for an earlier run, then converts the selected rows in list order.
    void convertSelected();
    // Every way of closing: a running worker finishes first.
    void reject() override;

private:
    QWidget* buildModeGroup();
    ConvertMode selectedMode() const;
    void waitForRun();
    void onTick();
    void render(const ConvertRunner::State& state);

    std::unique_ptr<ConvertRunner> runner_;
    FolderChooser chooseFolder_;
    QTreeWidget* list_;
    QRadioButton* videoAudio_;
    QRadioButton* videoOnly_;
    QRadioButton* audioOnly_;
    QPushButton* convert_;
    QPushButton* folder_;
    QProgressBar* progress_;
    QTimer* timer_;
    std::vector<QTreeWidgetItem*> runRows_;  // the rows of the current run, in run order
};

// Opens the modal dialog; returns when the operator closed it and its worker has ended.
void openConvertDialog(QWidget* parent);

}  // namespace ksw
