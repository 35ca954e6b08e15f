#pragma once
// A folder of its own for one test case, under the test framework's temporary folder and
// named after the process, the test and a count, removed with everything in it when the test ends.
// Test cases that run in parallel never share one.

#include <filesystem>
#include <string>
#include <vector>

namespace ksw::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    size_t fileCount() const;
    // The names in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
};

// The whole file, bytes as they are.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace ksw::test
