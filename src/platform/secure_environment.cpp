/*
 * Decides which environment variables survive when the process runs in the kernel's
 * secure-execution mode, and removes the rest. secureExecution reads the AT_SECURE auxiliary
 * value, and dropUnsafeEnvironment applies keptInSecureExecution to every name.
 */
#include "platform/secure_environment.h"

#include <sys/auxv.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace ksw {

namespace {

// Variables that carry no path to code: they choose among what is installed, or name data.
constexpr std::string_view kKept[] = {
    "HOME", "USER", "LOGNAME", "SHELL", "PATH", "TERM", "TZ", "LANG", "LANGUAGE",
    "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "DESKTOP_SESSION",
    "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
    "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XMODIFIERS",
    "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
    "QT_FONT_DPI", "QT_IM_MODULE", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
    "QT_LOGGING_RULES", "QT_DEBUG_PLUGINS",
};
constexpr std::string_view kKeptPrefixes[] = {"LC_", "KSWCFG_"};

}  // namespace

bool secureExecution() { return ::getauxval(AT_SECURE) != 0; }

bool keptInSecureExecution(std::string_view name) {
    // Exact names match the list; LC_ and KSWCFG_ match any name they begin, so LC_ALL stays while
    // LD_PRELOAD goes.
    return std::find(std::begin(kKept), std::end(kKept), name) != std::end(kKept) ||
           std::any_of(std::begin(kKeptPrefixes), std::end(kKeptPrefixes),
                       [name](std::string_view prefix) { return name.starts_with(prefix); });
}

void dropUnsafeEnvironment(bool secure) {
    if (!secure) return;
    // Names are gathered first and removed afterwards, because unsetenv changes environ while the
    // loop walks it.
    std::vector<std::string> dropped;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable(*entry);
        // An entry without '=' gives npos here, so the whole entry is taken as the name.
        const std::string_view name = variable.substr(0, variable.find('='));
        if (!keptInSecureExecution(name)) dropped.emplace_back(name);
    }
    for (const std::string& name : dropped) ::unsetenv(name.c_str());
}

}  // namespace ksw
