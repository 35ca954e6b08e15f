// kswcfg-gui run as a program: SIGINT or SIGTERM closes it as Exit does, promptly, and it
// ends with the status of the signal.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "lab/command.h"
#include "lab/lab.h"

namespace ksw {
namespace {

using namespace std::chrono_literals;

TEST(GuiSignals, SigintAndSigtermQuitTheProgramPromptly) {
    KSW_REQUIRE_LAB();
    lab::Lab lab(lab::Plan::twoLans());
    KSW_ASSERT_LAB_OK(lab);
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        lab::ChildProcess gui = lab::ChildProcess::start({KSWCFG_GUI_PATH, "-platform", "offscreen"}, lab.workstation());
        ASSERT_TRUE(gui.valid());
        std::this_thread::sleep_for(1500ms);  // the window is up
        ASSERT_TRUE(gui.running()) << gui.output();
        ASSERT_EQ(::kill(gui.pid(), signal), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(gui.wait(5000), 128 + signal) << gui.output();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
}

}  // namespace
}  // namespace ksw
