// The folder scan and the run logic of the convert dialog.

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "convert/convert_runner.h"
#include "convert/dir_read.h"
#include "platform/notifier.h"
#include "recordings.h"

namespace ksw::test {
namespace {

using namespace std::chrono_literals;

// Only regular files directly in the folder count, with a .pes extension in any case. That keeps
// A.PES and b.pes but not notes.txt, c.pes.bak, the folder e.pes or sub/d.pes. The results come
// sorted, uppercase first.
TEST(FolderScan, ListsTheFolderRecordingsButNotThoseOfSubfolders) {
    ScratchDir dir;
    for (const char* name : {"b.pes", "A.PES", "notes.txt", "c.pes.bak", "sub/d.pes"}) {
        // For plain names the parent is the scratch folder itself; only sub/d.pes needs a new
        // folder.
        std::filesystem::create_directories((dir.path() / name).parent_path());
        writeFile(dir.file(name), {1});
    }
    std::filesystem::create_directory(dir.path() / "e.pes");  // a folder, not a recording
    EXPECT_EQ(findRecordings(dir.path().string()), (std::vector<std::string>{dir.file("A.PES"), dir.file("b.pes")}));

    // A recursive scan with the *.pes pattern finds sub/d.pes as well, still in sorted order.
    CSADirRead recursive;
    ASSERT_TRUE(recursive.scanDirectories(dir.path().string(), true));
    recursive.scanFiles("*.pes");
    EXPECT_EQ(recursive.files(),
              (std::vector<std::string>{dir.file("A.PES"), dir.file("b.pes"), dir.file("sub/d.pes")}));

    ScratchDir empty;
    EXPECT_TRUE(findRecordings(empty.path().string()).empty());
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(findRecordings(dir.file("missing")).empty());
}

// Three recordings in Audio mode, the second without audio: two rows read "  OK  ", the
// third warning is shown, the bar ends hidden.
TEST(ConvertRunner, ConvertsTheSelectionOneAfterTheOther) {
    RecordingNotifier messages;
    ScopedNotifier scoped(messages);
    ScratchDir dir;
    const auto& frames = jpegFrames(10, 176, 112);
    const auto withAudio = mjpegRecording(frames, &mulawAudio(400), 0x18);
    const auto withoutAudio = mjpegRecording(frames, nullptr, 0x18);
    writeFile(dir.file("1.pes"), withAudio.file);
    writeFile(dir.file("2.pes"), withoutAudio.file);
    writeFile(dir.file("3.pes"), withAudio.file);

    ConvertRunner runner;
    ASSERT_TRUE(runner.start({dir.file("1.pes"), dir.file("2.pes"), dir.file("3.pes")}, ConvertMode::Audio));
    runner.wait();
    const auto state = runner.state();
    // The row of 2.pes stays empty. Position 2 is the zero-based index of the last of the three
    // files.
    EXPECT_EQ(state.results, (std::vector<std::string>{"  OK  ", "", "  OK  "}));
    EXPECT_EQ(state.count, 3);
    EXPECT_EQ(state.position, 2);
    EXPECT_FALSE(state.barVisible);
    EXPECT_TRUE(state.done);
    EXPECT_TRUE(exists(dir.file("1.avi")) && !exists(dir.file("2.avi")) && exists(dir.file("3.avi")));
    // The only message is the warning raised for 2.pes.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "No audio data. Couldn't convert the file!");
}

TEST(ConvertRunner, NoSelectionStartsNothing) {
    std::atomic<int> calls = 0;
    // The injected ConvertFn counts its calls. With an empty selection start returns false and the
    // count stays 0.
    ConvertRunner runner([&calls](const std::string&, ConvertMode) {
        ++calls;
        return ConvertResult{};
    });
    EXPECT_FALSE(runner.start({}, ConvertMode::VideoAudio));
    const auto state = runner.state();
    EXPECT_TRUE(state.done);
    EXPECT_EQ(state.count, 0);
    EXPECT_FALSE(state.barVisible);
    EXPECT_EQ(calls, 0);
}

// A converter that waits until the test opens the gate.
struct GatedConverter {
    std::promise<void> gate;
    // Each call of the converter waits on the same shared future, so a single set_value releases
    // every waiting call.
    std::shared_future<void> opened = gate.get_future().share();
    // The counter is atomic because the worker thread increments it while the test thread reads
    // it.
    std::atomic<int> finished = 0;

    ConvertRunner::ConvertFn fn() {
        return [this](const std::string& path, ConvertMode) {
            opened.wait();
            ++finished;
            // The path "throws" stands for a conversion that fails with an exception.
            if (path == "throws") throw std::runtime_error("out of memory");
            ConvertResult result;
            result.status = ConvertStatus::Converted;
            return result;
        };
    }
};

TEST(ConvertRunner, ANewRunWaitsForTheRunningOne) {
    GatedConverter converter;
    ConvertRunner runner(converter.fn());
    ASSERT_TRUE(runner.start({"a", "b"}, ConvertMode::Video));
    EXPECT_TRUE(runner.state().barVisible);
    // The second start must block while the first run's converter is held at the gate. It has not
    // returned after 100 ms.
    auto second = std::async(std::launch::async, [&] { return runner.start({"throws", "c"}, ConvertMode::Audio); });
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    EXPECT_FALSE(runner.waitFor(10ms));
    converter.gate.set_value();
    EXPECT_TRUE(second.get());
    runner.wait();
    // Four calls: a and b from the first run, then throws and c from the second. The results show
    // only the second run's two rows.
    EXPECT_EQ(converter.finished, 4);
    // A conversion that throws leaves its row empty; the run still ends.
    EXPECT_EQ(runner.state().results, (std::vector<std::string>{"", "  OK  "}));
    EXPECT_FALSE(runner.state().barVisible);
}

TEST(ConvertRunner, DestructionWaitsForTheRunningWorker) {
    GatedConverter converter;
    auto runner = std::make_unique<ConvertRunner>(converter.fn());
    ASSERT_TRUE(runner->start({"a"}, ConvertMode::Video));
    // Resetting the runner on another thread must block until the gated worker ends.
    auto destroyed = std::async(std::launch::async, [&] { runner.reset(); });
    EXPECT_EQ(destroyed.wait_for(100ms), std::future_status::timeout);
    converter.gate.set_value();
    destroyed.get();
    EXPECT_EQ(converter.finished, 1);
}

}  // namespace
}  // namespace ksw::test
