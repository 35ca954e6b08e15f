#pragma once
// printf-style formatting into a std::string, for the system's own format strings
// ("Total Count = %d, timeout = %dsec\n", "%05d", ...).

#include <string>

namespace ksw {

[[gnu::format(printf, 1, 2)]] std::string formatString(const char* format, ...);

}  // namespace ksw
