/*
 * Checks which environment variables survive secure execution: those naming code to load are
 * dropped, those the desktop session and program need are kept, and nothing is dropped unless
 * secure execution is asked for.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/secure_environment.h"

namespace ksw {
namespace {

TEST(SecureEnvironment, OnlyTheSessionsVariablesStay) {
    struct Case {
        const char* name;
        bool kept;
    };
    const Case cases[] = {
        // paths to code, which the loader alone would not ignore
        {"QT_PLUGIN_PATH", false}, {"QT_QPA_PLATFORM_PLUGIN_PATH", false}, {"QT_QPA_PLATFORMTHEME", false},
        {"LIBGL_DRIVERS_PATH", false}, {"__EGL_VENDOR_LIBRARY_FILENAMES", false}, {"GTK_MODULES", false},
        {"GIO_EXTRA_MODULES", false}, {"LD_LIBRARY_PATH", false}, {"QT_PLUGIN_PATHS", false},
        // what the desktop session and the program need
        {"DISPLAY", true}, {"WAYLAND_DISPLAY", true}, {"XDG_RUNTIME_DIR", true}, {"XDG_CONFIG_HOME", true},
        {"HOME", true}, {"LANG", true}, {"LC_NUMERIC", true}, {"QT_QPA_PLATFORM", true},
        {"KSWCFG_DEBUG", true}, {"DBUS_SESSION_BUS_ADDRESS", true},
    };
    // Each name is checked on its own, and a failing name is printed beside the expectation.
    for (const Case& c : cases) EXPECT_EQ(keptInSecureExecution(c.name), c.kept) << c.name;
}

TEST(SecureEnvironment, DropsOnlyInSecureExecution) {
    ::setenv("QT_PLUGIN_PATH", "/tmp/elsewhere", 1);
    ::setenv("KSWCFG_DEBUG", "1", 1);
    // With false nothing is dropped, so the plugin path set above survives.
    dropUnsafeEnvironment(false);
    EXPECT_NE(std::getenv("QT_PLUGIN_PATH"), nullptr);
    EXPECT_FALSE(secureExecution());  // a test runs without a file capability
    // With true the plugin path goes while the debug switch and PATH stay.
    dropUnsafeEnvironment(true);
    EXPECT_EQ(std::getenv("QT_PLUGIN_PATH"), nullptr);
    EXPECT_STREQ(std::getenv("KSWCFG_DEBUG"), "1");
    EXPECT_NE(std::getenv("PATH"), nullptr);
}

}  // namespace
}  // namespace ksw
