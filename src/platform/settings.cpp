#include "platform/settings.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ksw {

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

bool IniFile::NoCase::operator()(const std::string& a, const std::string& b) const {
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

bool IniFile::load() {
    sections_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) return !std::filesystem::exists(path_);
    std::string line, section;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            sections_[section];
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        sections_[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return !in.bad();
}

bool IniFile::save() const {
    std::ostringstream text;
    for (const auto& [name, keys] : sections_) {
        text << '[' << name << "]\r\n";
        for (const auto& [key, value] : keys) text << key << '=' << value << "\r\n";
    }
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    std::filesystem::path temp = path_;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text.str();
        if (!out.flush()) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path_, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& key) const {
    auto s = sections_.find(section);
    if (s == sections_.end()) return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

std::string IniFile::get(const std::string& section, const std::string& key, const std::string& fallback) const {
    return get(section, key).value_or(fallback);
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    sections_[section][key] = value;
}

std::filesystem::path defaultSettingsPath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && ::access(exe.parent_path().c_str(), W_OK) == 0) return exe.parent_path() / "kswcfg.ini";
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / "kswcfg" / "kswcfg.ini";
}

}  // namespace ksw
