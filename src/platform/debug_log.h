#pragma once
// Diagnostic texts for developers, never shown to the operator: written to stderr only when
// the environment variable KSWCFG_DEBUG is set.

namespace ksw {

[[gnu::format(printf, 1, 2)]] void debugLog(const char* format, ...);

}  // namespace ksw
