#pragma once
// CSADirRead: the folder scanner behind the convert dialog's "Folder..." button.

#include <string>
#include <vector>

namespace ksw {

class CSADirRead {
public:
    // Records root and, with recurse, every folder below it (symbolic links to folders
    // are not followed, so a link loop cannot trap the scan). False when root is no folder.
    bool scanDirectories(const std::string& root, bool recurse);
    // Adds every file of the recorded folders whose name matches mask ("*.pes"), with its
    // full path. Names match without regard to case, as recordings often come from systems
    // that write ".PES". Each folder's files are listed in name order.
    void scanFiles(const std::string& mask);
    void clear();

    const std::vector<std::string>& directories() const { return directories_; }
    const std::vector<std::string>& files() const { return files_; }

private:
    std::vector<std::string> directories_;
    std::vector<std::string> files_;
};

// The recordings of one folder, not of its subfolders.
std::vector<std::string> findRecordings(const std::string& folder);

}  // namespace ksw
