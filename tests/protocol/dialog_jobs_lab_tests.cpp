// The password jobs and the batch runner against simulated switches in the test network.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "lab/require.h"
#include "lab/simulated_plant.h"
#include "platform/netns.h"
#include "platform/settings.h"
#include "protocol/batch_runner.h"
#include "protocol/password_jobs.h"
#include "support/scratch_dir.h"
#include "protocol/frames.h"

namespace ksw {
namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds elapsed since start, truncated by duration_cast.
long msSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Counts the entries of a folder. Used on /proc/self/fd and /proc/self/task to count this
// process's open descriptors and threads before and after a batch.
size_t countEntries(const char* folder) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

// Each test first requires the lab (KSW_REQUIRE_LAB), then builds a simulated plant and runs
// inside the workstation's network namespace until TearDown.
class DialogJobsLab : public ::testing::Test {
protected:
    void SetUp() override { KSW_REQUIRE_LAB(); }

    // The plant is checked before its workstation namespace is entered. configure lets a test
    // alter each simulated device's settings by index.
    void build(const lab::Plan& plan, const lab::SimulatedPlant::Configure& configure = {}) {
        plant_ = std::make_unique<lab::SimulatedPlant>(plan, configure);
        KSW_ASSERT_LAB_OK(*plant_);
        inside_ = std::make_unique<ScopedNetns>(plant_->workstation());
        ASSERT_TRUE(inside_->ok());
    }

    // Starts the job and polls it as the dialog's 100 ms timer does, until it has ended.
    static void runToEnd(PasswordJob& job) {
        // close() comes only after finished() is true, so the job's result is final when the test
        // reads it.
        job.start();
        while (!job.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        job.close();
    }

    static void runToEnd(BatchRunner& runner) {
        while (runner.tick()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Leaves the workstation namespace at the end of each test, while plant_ still exists.
    void TearDown() override { inside_.reset(); }

    std::unique_ptr<lab::SimulatedPlant> plant_;
    std::unique_ptr<ScopedNetns> inside_;
};

// A wrong password leaves the record locked. The unlock password is trimmed ("  secret\t" becomes
// "secret"), and a 20-character new password is cut to 16. An empty new password clears
// kFlagPasswordProtected, so statusText becomes empty.
TEST_F(DialogJobsLab, PasswordChangeAndUnlockUpdateTheRecord) {
    lab::Plan plan = lab::Plan::standard();
    build(plan, [](size_t, SimDeviceConfig& config) {
        config.flags = kFlagPasswordProtected;
        config.adminPassword = "secret";
    });

    // A wrong unlock password leaves the record locked.
    DeviceRecord record = plant_->recordOf(lab::kOnLan0);
    auto wrong = PasswordJob::unlock(record, "guess", kernelDeviceContext());
    runToEnd(*wrong);
    EXPECT_EQ(wrong->progressText(), "Fail..");
    EXPECT_EQ(wrong->buttonText(), "Close");
    EXPECT_EQ(statusText(record), "Locked");

    auto unlock = PasswordJob::unlock(record, "  secret\t", kernelDeviceContext());
    runToEnd(*unlock);
    EXPECT_EQ(unlock->progressText(), "OK..");
    EXPECT_EQ(fieldText(record.password), "secret");
    EXPECT_EQ(statusText(record), "Unlocked");

    // A 20-character new password is sent as its first 16 characters.
    auto change = PasswordJob::changePassword(record, " secret ", "0123456789abcdefWXYZ", kernelDeviceContext());
    runToEnd(*change);
    EXPECT_EQ(change->progressText(), "OK..");
    EXPECT_EQ(fieldText(record.password), "0123456789abcdef");
    EXPECT_EQ(plant_->simulator().device(lab::kOnLan0).adminPassword, "0123456789abcdef");
    EXPECT_EQ(statusText(record), "Unlocked");

    // Changed to an empty password, the device shows no lock state any more.
    auto clear = PasswordJob::changePassword(record, "0123456789abcdef", "", kernelDeviceContext());
    runToEnd(*clear);
    EXPECT_EQ(clear->progressText(), "OK..");
    EXPECT_EQ(record.flags & kFlagPasswordProtected, 0);
    EXPECT_EQ(statusText(record), "");
}

// With a 400 ms answer delay the job is still at "Wait.." right after start. close() must block
// until the worker ends, after which finished() is true and the result is "OK..".
TEST_F(DialogJobsLab, ClosingAProgressDialogWaitsForTheWorker) {
    build(lab::Plan::standard(), [](size_t, SimDeviceConfig& config) {
        config.adminPassword = "admin";
        config.faults.delayMs = 400;
    });
    DeviceRecord record = plant_->recordOf(lab::kOnLan1);
    auto job = PasswordJob::unlock(record, "admin", kernelDeviceContext());
    job->start();
    EXPECT_EQ(job->progressText(), "Wait..");
    EXPECT_EQ(job->buttonText(), "OK");
    job->close();
    EXPECT_TRUE(job->finished());
    EXPECT_EQ(job->progressText(), "OK..");
}

// Each device answers after 150 ms, so a job stays Running across several 10 ms polls. The check
// requires that jobs 0 and 1 are never Running in the same poll, while jobs 0 and 2 are in at
// least one poll.
TEST_F(DialogJobsLab, JobsForOneAddressRunOneAfterTheOther) {
    build(lab::Plan::standard(), [](size_t, SimDeviceConfig& config) { config.faults.delayMs = 150; });
    auto runner = BatchRunner::plainCommand(CMD_SET_DEFAULT, kernelDeviceContext());
    runner->addJob(plant_->recordOf(lab::kTwinA));
    runner->addJob(plant_->recordOf(lab::kTwinB));
    runner->addJob(plant_->recordOf(lab::kOnLan0));
    EXPECT_EQ(runner->buttonText(), "Stop");
    bool sawTwinsTogether = false;
    bool sawParallel = false;
    while (runner->tick()) {
        const bool a = runner->state(0) == BatchState::Running, b = runner->state(1) == BatchState::Running;
        sawTwinsTogether |= a && b;
        sawParallel |= a && runner->state(2) == BatchState::Running;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(sawTwinsTogether);
    EXPECT_TRUE(sawParallel);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(runner->progressText(i), "Done") << i;
    EXPECT_EQ(runner->buttonText(), "Close");
    for (size_t device : {lab::kTwinA, lab::kTwinB, lab::kOnLan0})
        EXPECT_EQ(plant_->simulator().switchState(device).setDefaults, 1u) << device;
}

// The refusing kOnLan0 job must fail within 2500 ms while the kOnLan1 job, delayed by 1500 ms,
// still shows "Wait..". kOnLan1 must then finish and clear Nova30 exactly once.
TEST_F(DialogJobsLab, RefusingDeviceFailsWhileOthersStillWait) {
    build(lab::Plan::standard(), [](size_t i, SimDeviceConfig& config) {
        if (i == lab::kOnLan0) config.faults.command = CommandFault::Refuse;
        if (i == lab::kOnLan1) config.faults.delayMs = 1500;
    });
    auto runner = BatchRunner::plainCommand(CMD_CLEAR_NOVA30, kernelDeviceContext());
    runner->addJob(plant_->recordOf(lab::kOnLan0));
    runner->addJob(plant_->recordOf(lab::kOnLan1));
    const auto start = Clock::now();
    // The loop stops as soon as job 0 has failed, so job 1 is seen while it is still unfinished.
    while (runner->tick() && runner->state(0) != BatchState::Failed)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(runner->progressText(0), "Fail");
    EXPECT_LT(msSince(start), 2500);
    EXPECT_EQ(runner->progressText(1), "Wait..");
    runToEnd(*runner);
    EXPECT_EQ(runner->progressText(1), "Done");
    EXPECT_EQ(plant_->simulator().switchState(lab::kOnLan1).clearNova30s, 1u);
}

// Descriptors and threads are counted before the runner exists. stop() must return within 500 ms
// although every device delays its answer by 1500 ms, and no job may be left Running.
TEST_F(DialogJobsLab, StopReturnsPromptlyAndLeavesNothingRunning) {
    build(lab::Plan::standard(), [](size_t, SimDeviceConfig& config) { config.faults.delayMs = 1500; });
    const size_t fdsBefore = countEntries("/proc/self/fd");
    const size_t threadsBefore = countEntries("/proc/self/task");
    auto runner = BatchRunner::setFlag(256, 40, kernelDeviceContext());
    for (size_t device : {lab::kOnLan0, lab::kOnLan1, lab::kOutside}) runner->addJob(plant_->recordOf(device));
    runner->tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    runner->stop();
    EXPECT_LT(msSince(start), 500);
    for (size_t i = 0; i < runner->jobCount(); ++i) EXPECT_NE(runner->state(i), BatchState::Running);
    runner.reset();
    // The simulated devices share this process; their connections end once their delayed
    // answers have found the connection closed.
    const auto settle = Clock::now();
    // Polls for up to 3 s until both counts return to their starting values, then checks them once
    // more.
    while (msSince(settle) < 3000 &&
           (countEntries("/proc/self/fd") != fdsBefore || countEntries("/proc/self/task") != threadsBefore))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(countEntries("/proc/self/fd"), fdsBefore);
    EXPECT_EQ(countEntries("/proc/self/task"), threadsBefore);
}

// The form's two values are sent as the flag. With eot set the switch must record 256 as the first
// value, otherwise 7, and the second value is the 40 hours.
TEST_F(DialogJobsLab, SetEotFlagSendsItsTwoValues) {
    build(lab::Plan::standard());
    for (bool eot : {true, false}) {
        EotFlagForm form;
        form.eot = eot;
        form.hours = 40;
        ASSERT_EQ(form.accept(), std::nullopt);
        auto runner = BatchRunner::setFlag(form.firstValue(), form.secondValue(), kernelDeviceContext());
        runner->addJob(plant_->recordOf(lab::kOnLan0));
        runToEnd(*runner);
        EXPECT_EQ(runner->progressText(0), "Done");
        EXPECT_EQ(plant_->simulator().switchState(lab::kOnLan0).flagFirst, eot ? 256u : 7u);
        EXPECT_EQ(plant_->simulator().switchState(lab::kOnLan0).flagSecond, 40u);
    }
}

// Hours are accepted only from 1 to 255. hoursFromSettings writes 40 to factory/EOTTime when the
// key is missing and returns 40. It returns a stored 12 as is, but gives 40 for a stored 0.
TEST(EotFlagForm, HoursRangeAndSettings) {
    for (int hours : {0, 256, -1}) {
        EotFlagForm form;
        form.hours = hours;
        EXPECT_EQ(form.accept(), "Please enter an integer between 1 and 255.") << hours;
    }
    for (int hours : {1, 255}) {
        EotFlagForm form;
        form.hours = hours;
        EXPECT_EQ(form.accept(), std::nullopt) << hours;
    }
    test::ScratchDir dir;
    const auto path = dir / "kswcfg.ini";
    IniFile settings(path);
    EXPECT_EQ(EotFlagForm::hoursFromSettings(settings), 40);  // missing: written and used
    IniFile reread(path);
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.get("factory", "EOTTime", ""), "40");
    reread.set("factory", "EOTTime", "12");
    EXPECT_EQ(EotFlagForm::hoursFromSettings(reread), 12);
    reread.set("factory", "EOTTime", "0");
    EXPECT_EQ(EotFlagForm::hoursFromSettings(reread), 40);
    std::filesystem::remove(path);
}

// The confirmation compares the two passwords case-sensitively. passwordForWork trims surrounding
// whitespace, cuts the result to 16 characters and leaves an empty password empty.
TEST(PasswordForms, ConfirmationAndWorkCopies) {
    EXPECT_EQ(checkPasswordConfirmation("Secret", "secret"), "confirm password mismatch");
    EXPECT_EQ(checkPasswordConfirmation("secret", "secret"), std::nullopt);
    EXPECT_EQ(passwordForWork("  admin \t"), "admin");
    EXPECT_EQ(passwordForWork("0123456789abcdefXYZ"), "0123456789abcdef");
    EXPECT_EQ(passwordForWork(""), "");
}

}  // namespace
}  // namespace ksw
