#pragma once
// Files and commands for the converter tests: a temporary folder removed afterwards, whole
// file reads and writes, and running ffmpeg/ffprobe.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace ksw::test {

using Bytes = std::vector<uint8_t>;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

Bytes concat(std::initializer_list<Bytes> parts);

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);
bool exists(const std::string& path);

// Runs a shell command line and returns its exit status. What it prints goes to output,
// stdout and stderr together, or stderr to errors when that is given.
int runCommand(const std::string& commandLine, std::string* output = nullptr, std::string* errors = nullptr);
// A path quoted for the shell.
std::string quoted(const std::string& path);

}  // namespace ksw::test
