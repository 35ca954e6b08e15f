/*
 * Keeps a settings file as a list of lines that each remember their text, section, key and value,
 * so save writes back unchanged every line that set did not touch. load parses the file, or the
 * fallback while the file is missing, into that list; find scans it from the end, comparing
 * without case; get and set build on find; save joins the lines and writes them atomically. The
 * two path functions choose where the file is read and written.
 */
#include "platform/settings.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/safe_file.h"

namespace ksw {

namespace {

// A settings file is a few lines; anything much larger is not one.
constexpr uint64_t kMaxSettingsFile = 1 << 20;

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Section and key names compare without case, as profile files do.
bool sameName(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// The file's text; nothing when it is missing (missing set) or cannot be read as a settings file.
std::optional<std::string> readText(const std::filesystem::path& path, bool& missing) {
    std::string text;
    const int error = readRegularFile(path, kMaxSettingsFile, text);
    // Only ENOENT counts as missing; any other failure, such as a folder or a file over 1 MiB,
    // makes load return false.
    missing = error == ENOENT;
    if (error != 0) return std::nullopt;
    return text;
}

}  // namespace

IniFile::IniFile(std::filesystem::path path, std::filesystem::path readFallback)
    : path_(std::move(path)), readFallback_(std::move(readFallback)) {}

bool IniFile::load() {
    lines_.clear();
    bool missing = false;
    std::optional<std::string> text = readText(path_, missing);
    if (missing && !readFallback_.empty()) text = readText(readFallback_, missing);
    // No text and missing means neither file exists: an empty file, loaded successfully.
    if (!text) return missing;
    std::istringstream in(*text);
    std::string raw, section;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line line{raw, section, {}, {}};
        const std::string t = trim(raw);
        if (!t.empty() && t.front() == '[' && t.back() == ']') {
            // The header line carries its own section, which lets set find where a section begins.
            section = line.section = trim(t.substr(1, t.size() - 2));
        } else if (!t.empty() && t[0] != ';') {
            // Lines without '=' keep an empty key, as do ';' comments, so find never matches them.
            if (size_t eq = t.find('='); eq != std::string::npos) {
                line.key = trim(t.substr(0, eq));
                line.value = trim(t.substr(eq + 1));
            }
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

bool IniFile::save() const {
    std::string text;
    for (const Line& line : lines_) text += line.text + "\r\n";
    std::error_code ec;
    // A folder that cannot be created is left to writeFileSafely, which then fails.
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    return writeFileSafely(path_, text, 0600);
}

// The loop tests i-- > 0 so index 0 is checked and the count never goes below zero.
size_t IniFile::find(const std::string& section, const std::string& key) const {
    // The last one counts, as when the file is read into a table line by line.
    for (size_t i = lines_.size(); i-- > 0;)
        if (!lines_[i].key.empty() && sameName(lines_[i].section, section) && sameName(lines_[i].key, key)) return i;
    return lines_.size();
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& key) const {
    const size_t at = find(section, key);
    if (at == lines_.size()) return std::nullopt;
    return lines_[at].value;
}

std::string IniFile::get(const std::string& section, const std::string& key, const std::string& fallback) const {
    return get(section, key).value_or(fallback);
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    Line line{key + '=' + value, section, key, value};
    if (size_t at = find(section, key); at != lines_.size()) {
        // The key keeps its existing spelling; the line is rewritten as key=value, losing any
        // former spacing.
        line.key = lines_[at].key;
        line.text = line.key + '=' + value;
        lines_[at] = std::move(line);
        return;
    }
    // After the section's last key (before the blank and comment lines that lead to the next
    // section), or a new section at the end.
    size_t header = lines_.size();
    size_t after = lines_.size();
    // Example: lines "[net]", "a=1", "", "[x]" and set("net", "b", "2") give header 1, then after
    // 2 at "a=1", so the new line goes in at 2, before the blank line.
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!sameName(lines_[i].section, section)) continue;
        const std::string t = trim(lines_[i].text);
        if (header == lines_.size() && t.starts_with('[')) header = after = i + 1;
        if (!lines_[i].key.empty()) after = i + 1;
    }
    if (header == lines_.size() && after == lines_.size()) {
        lines_.push_back({'[' + section + ']', section, {}, {}});
        lines_.push_back(std::move(line));
        return;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after), std::move(line));
}

std::filesystem::path defaultSettingsPath() {
    // XDG_CONFIG_HOME counts only when absolute; otherwise HOME, and lacking that the temporary
    // folder.
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / "kswcfg" / "kswcfg.ini";
}

std::filesystem::path besideProgramSettingsPath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    auto beside = exe.parent_path() / "kswcfg.ini";
    return std::filesystem::is_regular_file(beside, ec) ? beside : std::filesystem::path{};
}

}  // namespace ksw
