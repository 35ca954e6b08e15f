#pragma once
// The program's small settings file (kswcfg.ini): sections of key=value lines. Lines the
// program does not write itself (comments, blank lines, keys of other versions) stay as they
// are when a key is written.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ksw {

class IniFile {
public:
    // readFallback: read instead of path while path does not exist yet; never written.
    explicit IniFile(std::filesystem::path path, std::filesystem::path readFallback = {});

    const std::filesystem::path& path() const { return path_; }
    // Reads the file; a missing file is an empty one. False only on a read error.
    bool load();
    // Writes the whole file (CR LF line ends) to path, replacing it atomically.
    bool save() const;

    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    std::string get(const std::string& section, const std::string& key, const std::string& fallback) const;
    void set(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Line {
        std::string text;     // as read (without its line end), or as written by set()
        std::string section;  // the section the line belongs to
        std::string key;      // empty for headers, comments and other lines
        std::string value;
    };
    // The line holding section/key, or lines_.size().
    size_t find(const std::string& section, const std::string& key) const;

    std::filesystem::path path_;
    std::filesystem::path readFallback_;
    std::vector<Line> lines_;
};

// Where kswcfg.ini lives: $XDG_CONFIG_HOME/kswcfg/kswcfg.ini, or ~/.config/kswcfg/kswcfg.ini.
// An installed program never writes beside itself.
std::filesystem::path defaultSettingsPath();
// A kswcfg.ini beside the running program (a development build's), when there is one; empty
// otherwise. It is read while the default file does not exist, and never written.
std::filesystem::path besideProgramSettingsPath();

}  // namespace ksw
