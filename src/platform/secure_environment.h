#pragma once
// A program started with a file capability (kswcfg-gui holds CAP_NET_ADMIN once installed) runs
// in the kernel's secure-execution mode: the dynamic loader then ignores LD_PRELOAD and its kin,
// but Qt, Mesa and the other libraries of a desktop program still follow variables that make
// them load code from anywhere (QT_PLUGIN_PATH, LIBGL_DRIVERS_PATH, GTK_MODULES, ...). Such a
// program keeps only the variables it needs, so that no user can run code of their own with the
// program's capability.

#include <string_view>

namespace ksw {

// True when the process runs in secure-execution mode (a file capability, set-user-ID).
bool secureExecution();

// Whether a variable stays in secure-execution mode: the desktop session (display, locale,
// XDG folders, D-Bus), Qt's choice of installed plugins and scaling, and KSWCFG_*.
bool keptInSecureExecution(std::string_view name);

// In secure-execution mode (or when forced, for tests), removes every other variable.
void dropUnsafeEnvironment(bool secure = secureExecution());

}  // namespace ksw
