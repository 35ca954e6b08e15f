// The "Convert PES To AVI" dialog: its controls, a folder converted for real, and how it
// renders and waits for its worker.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>

#include "avi_check.h"
#include "convert/ui/convert_record_dialog.h"
#include "platform/notifier.h"
#include "recordings.h"

namespace ksw::test {
namespace {

using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

QStringList column(const QTreeWidget* list, int index) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(index);
    return texts;
}

std::vector<std::string> sortedListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConvertDialog, ShowsItsControls) {
    CConvertRecord dialog;
    EXPECT_EQ(dialog.windowTitle(), "Convert PES To AVI");
    const QTreeWidget* list = dialog.list();
    EXPECT_EQ(list->headerItem()->text(0), "File Path");
    EXPECT_EQ(list->headerItem()->text(1), "Convert Results");
    EXPECT_EQ(list->columnWidth(0), 279);
    EXPECT_EQ(list->columnWidth(1), 100);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    const struct {
        ConvertMode mode;
        const char* text;
    } modes[] = {{ConvertMode::VideoAudio, "Video/Audio"}, {ConvertMode::Video, "Video"}, {ConvertMode::Audio, "Audio"}};
    for (const auto& m : modes) {
        QRadioButton* button = dialog.modeButton(m.mode);
        EXPECT_EQ(button->text(), m.text);
        EXPECT_EQ(button->isChecked(), m.mode == ConvertMode::VideoAudio) << m.text;
        auto* group = qobject_cast<QGroupBox*>(button->parentWidget());
        ASSERT_TRUE(group);
        EXPECT_EQ(group->title(), "Convert Media Type");
    }
    EXPECT_EQ(dialog.convertButton()->text(), "Convert ");
    EXPECT_EQ(dialog.folderButton()->text(), "Folder...");
    EXPECT_TRUE(dialog.progressBar()->isHidden());
}

// A folder of two recordings (and what must not be listed), converted in Video mode by the
// real converter.
TEST(ConvertDialog, ListsAFolderAndConvertsTheSelectedRecordings) {
    RecordingNotifier messages;
    ScopedNotifier scoped(messages);
    ScratchDir dir;
    const auto recording = mjpegRecording(jpegFrames(10, 176, 112), &mulawAudio(400), 0x18);
    writeFile(dir.file("a.pes"), recording.file);
    writeFile(dir.file("b.pes"), recording.file);
    writeFile(dir.file("notes.txt"), {1});
    std::filesystem::create_directory(dir.path() / "sub");
    writeFile(dir.file("sub/c.pes"), recording.file);

    CConvertRecord dialog;
    QString answer = QString::fromStdString(dir.path().string());
    dialog.setFolderChooser([&answer](QWidget*) { return answer; });
    dialog.show();
    dialog.folderButton()->click();
    const QStringList paths{QString::fromStdString(dir.file("a.pes")), QString::fromStdString(dir.file("b.pes"))};
    EXPECT_EQ(column(dialog.list(), 0), paths);

    answer.clear();  // the operator cancels the folder browser: the list stays
    dialog.folderButton()->click();
    EXPECT_EQ(column(dialog.list(), 0), paths);

    dialog.convertButton()->click();  // nothing selected: no run, nothing changes
    EXPECT_FALSE(dialog.isRunning());
    EXPECT_TRUE(dialog.progressBar()->isHidden());
    EXPECT_EQ(sortedListing(dir.path()), (std::vector<std::string>{"a.pes", "b.pes", "notes.txt", "sub"}));

    dialog.modeButton(ConvertMode::Video)->click();
    dialog.list()->selectAll();
    dialog.convertButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog.isRunning() && dialog.progressBar()->isHidden(); }));
    ASSERT_TRUE(waitUntil([&] { return column(dialog.list(), 1) == QStringList{"  OK  ", "  OK  "}; }));
    for (const char* name : {"a.avi", "b.avi"}) {
        const AviFile avi = readAvi(dir.file(name));
        EXPECT_EQ(avi.chunkData("00dc"), recording.videoChunks) << name;
        EXPECT_TRUE(avi.chunkData("01wb").empty()) << name;
    }
    EXPECT_FALSE(exists(dir.file("sub/c.avi")));
    EXPECT_TRUE(messages.messages().empty());
}

// A converter that takes one permit per file, so a test decides when each file is done.
struct GatedConverter {
    std::counting_semaphore<1000> permits{0};
    std::atomic<int> finished = 0;
    std::mutex mutex;
    std::vector<std::pair<std::string, ConvertMode>> calls;

    ConvertRunner::ConvertFn fn() {
        return [this](const std::string& path, ConvertMode mode) {
            permits.acquire();
            {
                std::lock_guard lock(mutex);
                calls.emplace_back(std::filesystem::path(path).filename(), mode);
            }
            ConvertResult result;
            result.status = path.ends_with("3.pes") ? ConvertStatus::NoMatchingStream : ConvertStatus::Converted;
            ++finished;
            return result;
        };
    }
};

class GatedDialog : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"1.pes", "2.pes", "3.pes", "4.pes"}) writeFile(dir.file(name), {0});
        dialog = std::make_unique<CConvertRecord>(nullptr, converter.fn());
        dialog->setPollInterval(5);
        dialog->setFolderChooser([this](QWidget*) { return QString::fromStdString(dir.path().string()); });
        dialog->show();
        dialog->folderButton()->click();
    }
    // A failed assertion must not leave the worker waiting for permits while the dialog waits
    // for the worker.
    void TearDown() override {
        converter.permits.release(100);
        dialog.reset();
    }
    // Selects rows 4, 3 and 1 in that order; the run goes in list order all the same.
    void selectRows() {
        dialog->list()->clearSelection();
        for (int row : {3, 2, 0}) dialog->list()->topLevelItem(row)->setSelected(true);
    }

    ScratchDir dir;
    GatedConverter converter;
    std::unique_ptr<CConvertRecord> dialog;
};

// Each mode reaches the converter; the bar is shown over the range of the selection while
// the run lasts and hidden after; a rejected file keeps its empty cell.
TEST_F(GatedDialog, RunsTheSelectionInListOrderWithTheBarShownWhileItLasts) {
    for (ConvertMode mode : {ConvertMode::Audio, ConvertMode::Video, ConvertMode::VideoAudio}) {
        converter.calls.clear();
        dialog->modeButton(mode)->click();
        selectRows();
        dialog->convertButton()->click();
        QProgressBar* bar = dialog->progressBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->maximum(), 3);
        EXPECT_EQ(bar->value(), 0);

        converter.permits.release(1);
        EXPECT_TRUE(waitUntil([&] { return bar->value() == 1; }));
        EXPECT_EQ(column(dialog->list(), 1)[0], "  OK  ");
        EXPECT_TRUE(bar->isVisible());

        converter.permits.release(2);
        ASSERT_TRUE(waitUntil([&] { return !dialog->isRunning() && bar->isHidden(); }));
        EXPECT_EQ(column(dialog->list(), 1), (QStringList{"  OK  ", "", "", "  OK  "}));
        const std::vector<std::pair<std::string, ConvertMode>> expected{{"1.pes", mode}, {"3.pes", mode}, {"4.pes", mode}};
        EXPECT_EQ(converter.calls, expected);
    }
}

// Releases one permit after a pause, from another thread, while the UI thread is blocked.
std::thread releaseLater(GatedConverter& converter) {
    return std::thread([&converter] {
        std::this_thread::sleep_for(150ms);
        converter.permits.release(1);
    });
}

// "Convert " during a run, and closing during a run, both wait on the UI thread for the
// worker, which needs nothing from that thread to finish.
TEST_F(GatedDialog, ASecondRunAndClosingWaitForTheRunningWorker) {
    dialog->list()->topLevelItem(0)->setSelected(true);
    dialog->convertButton()->click();
    ASSERT_TRUE(dialog->isRunning());

    std::thread first = releaseLater(converter);
    dialog->convertButton()->click();  // returns once the first run ended, with the next one started
    first.join();
    EXPECT_EQ(converter.finished, 1);
    EXPECT_EQ(column(dialog->list(), 1)[0], "  OK  ");
    EXPECT_TRUE(dialog->isRunning());

    std::thread second = releaseLater(converter);
    QElapsedTimer elapsed;
    elapsed.start();
    dialog->reject();
    second.join();
    EXPECT_GE(elapsed.elapsed(), 100);
    EXPECT_EQ(converter.finished, 2);
    EXPECT_FALSE(dialog->isRunning());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->progressBar()->isHidden());
}

}  // namespace
}  // namespace ksw::test
