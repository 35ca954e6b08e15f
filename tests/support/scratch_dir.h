#pragma once
// A folder of its own for one test case, under the test framework's temporary folder and
// named after the process and the test, removed with everything in it when the test ends.
// Test cases that run in parallel never share one.

#include <filesystem>
#include <string>

namespace ksw::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    size_t fileCount() const;

private:
    std::filesystem::path path_;
};

// The whole file, bytes as they are.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace ksw::test
