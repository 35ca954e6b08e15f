#include "config/config_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/format.h"
#include "config/key_comments.h"
#include "config/key_table.h"

namespace ksw {

void ConfigWriter::put(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed > 0) {
        const size_t at = out_.size();
        out_.resize(at + static_cast<size_t>(needed) + 1);
        std::vsnprintf(out_.data() + at, static_cast<size_t>(needed) + 1, format, args);
        out_.pop_back();  // the terminator vsnprintf wrote
    }
    va_end(args);
}

void ConfigWriter::comment(std::string_view settingName) {
    put("# %s\n", std::string(captionOf(settingName)).c_str());
    for (const std::string& line : commentLinesOf(settingName)) out_ += line;
}

std::string ConfigWriter::key(std::string_view settingName) { return std::string(keyOf(settingName)); }

std::string exportFile(const ConfigGeneration& row, const DeviceRecord& device, std::span<const uint8_t> block) {
    if (!row.exportSections) return {};
    std::vector<uint8_t> withSmtp(block.begin(), block.end());
    row.setItem(item::SmtpPassword, withSmtp, fieldText(device.exportText));
    ConfigWriter out;
    out.text(kConfigFileHeader);
    out.text("\n");
    out.text("# Model Name\n");
    out.put("ModelName\t%s\n", std::string(modelNameOf(device.modelId).value_or("")).c_str());
    row.exportSections(out, row, device, withSmtp);
    out.text(kEndOfFileMarker);
    return out.str();
}

namespace {

std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A destination the operator could not write to must not be replaced behind their back.
bool writableDestination(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return !ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), W_OK) == 0;
}

// A new file beside the destination, named after it and this process; -1 when none can be made.
int createPending(const std::filesystem::path& path, std::string& pendingName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        pendingName = path.string() + formatString(".%d-%d.part", static_cast<int>(::getpid()), attempt);
        const int fd = ::open(pendingName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool writeConfigFile(const std::filesystem::path& path, std::string_view text) {
    if (!writableDestination(path)) return false;
    std::string pending;
    const int fd = createPending(path, pending);
    if (fd < 0) return false;
    const bool written = writeAll(fd, withCrLf(text));
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(pending.c_str(), path.c_str()) == 0) return true;
    ::unlink(pending.c_str());
    return false;
}

}  // namespace ksw
