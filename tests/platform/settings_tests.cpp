#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>

#include "platform/settings.h"
#include "support/scratch_dir.h"

using namespace ksw;
using ksw::test::readFile;
using ksw::test::ScratchDir;
using ksw::test::writeFile;

namespace {

// Sets an environment variable for one test, restoring it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

// Writing a key keeps every other line: comments, blank lines, unknown keys and their order.
TEST(IniFile, WritingAKeyKeepsTheOtherLines) {
    ScratchDir dir;
    const auto path = dir / "kswcfg.ini";
    writeFile(path,
              "; kswcfg settings\r\n"
              "[factory]\r\n"
              "; hours until the flag is cleared\r\n"
              "EOTTime=12\r\n"
              "\r\n"
              "; window\n"
              "[Window]\n"
              "Width = 800\n");
    IniFile settings(path);
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.get("FACTORY", "eottime", ""), "12");
    EXPECT_EQ(settings.get("window", "width", ""), "800");
    settings.set("factory", "EOTTime", "40");
    settings.set("factory", "Other", "1");
    settings.set("new", "Key", "v");
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(readFile(path),
              "; kswcfg settings\r\n"
              "[factory]\r\n"
              "; hours until the flag is cleared\r\n"
              "EOTTime=40\r\n"
              "Other=1\r\n"
              "\r\n"
              "; window\r\n"
              "[Window]\r\n"
              "Width = 800\r\n"
              "[new]\r\n"
              "Key=v\r\n");
    IniFile reread(path);
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.get("factory", "EOTTime", ""), "40");
    EXPECT_EQ(reread.get("new", "key", ""), "v");
}

TEST(IniFile, MissingFileIsEmptyAndSaveCreatesItsFolder) {
    ScratchDir dir;
    IniFile settings(dir / "sub" / "kswcfg.ini");
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.get("factory", "EOTTime"), std::nullopt);
    settings.set("factory", "EOTTime", "40");
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(readFile(dir / "sub" / "kswcfg.ini"), "[factory]\r\nEOTTime=40\r\n");
}

// The settings file of earlier versions was written through a fixed temporary name.
TEST(IniFile, PlantedLinkAtTheOldTemporaryNameIsNotFollowed) {
    ScratchDir dir;
    writeFile(dir / "victim", "precious");
    std::filesystem::create_symlink(dir / "victim", dir / "kswcfg.ini.tmp");
    IniFile settings(dir / "kswcfg.ini");
    settings.set("factory", "EOTTime", "40");
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(readFile(dir / "victim"), "precious");
    EXPECT_EQ(readFile(dir / "kswcfg.ini"), "[factory]\r\nEOTTime=40\r\n");
}

// A settings file that is no file is refused, and reading it does not block.
TEST(IniFile, UnreadableSettingsAreAnError) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "kswcfg.ini");
    EXPECT_FALSE(IniFile(dir / "kswcfg.ini").load());
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    EXPECT_FALSE(IniFile(dir / "fifo.ini").load());
}

// A development build's file is read while the user's own does not exist, and never written.
TEST(IniFile, FallbackIsReadButNeverWritten) {
    ScratchDir dir;
    writeFile(dir / "beside.ini", "; dev\r\n[factory]\r\nEOTTime=7\r\n");
    IniFile settings(dir / "user" / "kswcfg.ini", dir / "beside.ini");
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.get("factory", "EOTTime", ""), "7");
    settings.set("factory", "EOTTime", "9");
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(readFile(dir / "beside.ini"), "; dev\r\n[factory]\r\nEOTTime=7\r\n");
    EXPECT_EQ(readFile(dir / "user" / "kswcfg.ini"), "; dev\r\n[factory]\r\nEOTTime=9\r\n");
    // Once the user's file exists, it alone counts.
    writeFile(dir / "user" / "kswcfg.ini", "[factory]\r\nEOTTime=3\r\n");
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.get("factory", "EOTTime", ""), "3");
}

TEST(SettingsPath, FollowsXdgConfigHomeNeverBesideTheProgram) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/conf");
        EXPECT_EQ(defaultSettingsPath(), "/srv/conf/kswcfg/kswcfg.ini");
    }
    ScopedEnv home("HOME", "/home/op");
    for (const char* unset : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", unset);
        EXPECT_EQ(defaultSettingsPath(), "/home/op/.config/kswcfg/kswcfg.ini");
    }
    // The test program's folder is writable, which once put the file there.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_NE(defaultSettingsPath().parent_path(), exe.parent_path());
}
