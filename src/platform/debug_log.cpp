/*
 * Writes a printf-style developer message plus a newline to stderr, only when KSWCFG_DEBUG is set.
 */
#include "platform/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace ksw {

void debugLog(const char* format, ...) {
    // Read once, on the first call; changing the variable afterwards has no effect.
    static const bool enabled = std::getenv("KSWCFG_DEBUG") != nullptr;
    if (!enabled) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

}  // namespace ksw
