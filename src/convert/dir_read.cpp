/*
 * Scans folders for files that match a pattern. scanDirectories() records folders first, and
 * scanFiles() then lists matching regular files of each recorded folder, so it finds nothing
 * unless scanDirectories() ran before it. Results accumulate across calls until clear().
 */
#include "convert/dir_read.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ksw {

namespace fs = std::filesystem;

bool CSADirRead::scanDirectories(const std::string& root, bool recurse) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return false;
    directories_.push_back(root);
    if (!recurse) return true;
    // Any error, including one from increment, ends the walk early; folders found so far stay
    // recorded and the call still returns true.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) directories_.push_back(it->path().string());
    }
    return true;
}

void CSADirRead::scanFiles(const std::string& mask) {
    for (const auto& dir : directories_) {
        std::vector<std::string> found;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (it->is_regular_file(ec) && ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
                found.push_back(it->path().string());
        }
        // Sorting each folder on its own keeps its files together, in the order the folders were
        // recorded.
        std::sort(found.begin(), found.end());
        files_.insert(files_.end(), found.begin(), found.end());
    }
}

void CSADirRead::clear() {
    directories_.clear();
    files_.clear();
}

std::vector<std::string> findRecordings(const std::string& folder) {
    CSADirRead reader;
    if (!reader.scanDirectories(folder, false)) return {};
    reader.scanFiles("*.pes");
    return reader.files();
}

}  // namespace ksw
