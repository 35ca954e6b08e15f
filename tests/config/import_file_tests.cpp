// kswcfg import on inputs that are no configuration file: refused before any device is
// searched for, with the reason, and without waiting on a FIFO.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <sstream>

#include "cfgfile_test_support.h"
#include "cli/entry_points.h"

namespace ksw {
namespace {

using namespace cfgtest;

TEST(ImportCommand, RefusesWhatIsNoRegularFileAtOnce) {
    ScratchDir dir;
    fs::create_directory(dir / "folder.ini");
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(dir / "folder.ini").string(), "it is a folder"},
        {(dir / "fifo.ini").string(), "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {(dir / "missing.ini").string(), "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(cli::runKswcfg({"import", c.path, "--all", "--yes"}, out, err), 2) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
        EXPECT_EQ(err.str(), "kswcfg import: cannot open " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace ksw
