#pragma once
// Files and commands for the converter tests: whole file reads and writes of bytes, and
// running ffmpeg/ffprobe. Their folders are scratch folders (support/scratch_dir.h).

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace ksw::test {

using Bytes = std::vector<uint8_t>;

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
