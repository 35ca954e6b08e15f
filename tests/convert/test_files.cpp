/*
 * Helpers that treat files as whole byte vectors, plus a shell runner. runCommand runs a command
 * through popen and collects its stdout. When an errors string is given, stderr goes to a file in
 * a scratch folder and is read back after the command ends; otherwise stderr is merged into the
 * output.
 */
#include "test_files.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace ksw::test {

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads to end of file through stream buffer iterators, so a file that cannot be opened yields
    // an empty vector rather than an error.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

int runCommand(const std::string& commandLine, std::string* output, std::string* errors) {
    std::unique_ptr<ScratchDir> errDir;
    std::string redirect = " 2>&1";
    if (errors) {
        errDir = std::make_unique<ScratchDir>();
        // errDir lives until the function returns, so the stderr file it holds can still be read
        // after pclose.
        redirect = " 2>" + quoted(errDir->file("stderr"));
    }
    FILE* pipe = ::popen((commandLine + redirect).c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    const int status = ::pclose(pipe);
    if (output) *output = std::move(text);
    if (errors) {
        const Bytes e = readFile(errDir->file("stderr"));
        errors->assign(e.begin(), e.end());
    }
    // A command ended by a signal returns -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& path) {
    std::string q = "'";
    // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so it's becomes
    // 'it'\''s'.
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace ksw::test
