#pragma once
// The explanatory comment lines that document a setting in the exported files: written after
// the "# [caption]" line of the setting (LX6008 files, and the settings the KSW row 0 file
// shares with them).

#include <string>
#include <string_view>
#include <vector>

namespace ksw {

// Whole lines, each ending in "\n"; none when the setting has no comment.
const std::vector<std::string>& commentLinesOf(std::string_view settingName);

}  // namespace ksw
