#pragma once
// The program's small settings file (kswcfg.ini): sections of key=value lines.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ksw {

class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }
    // Reads the file; a missing file is an empty one. False only on a read error.
    bool load();
    // Writes the whole file (CR LF line ends), replacing it atomically.
    bool save() const;

    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    std::string get(const std::string& section, const std::string& key, const std::string& fallback) const;
    void set(const std::string& section, const std::string& key, const std::string& value);

private:
    std::filesystem::path path_;
    // Section and key names compare without case, as profile files do.
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, std::map<std::string, std::string, NoCase>, NoCase> sections_;
};

// Where kswcfg.ini lives: beside the executable when that folder is writable, else
// $XDG_CONFIG_HOME/kswcfg/kswcfg.ini (or ~/.config/kswcfg/kswcfg.ini).
std::filesystem::path defaultSettingsPath();

}  // namespace ksw
