/*
 * Builds exported configuration text in a ConfigWriter and writes it to disk. exportFile wraps the
 * row's own section writer in the fixed header, the model line and the end marker. It hands the
 * sections a copy of the block that carries the device's SMTP password. writeConfigFile converts
 * the line ends and passes the text to writeFileSafely with owner-only permissions.
 */
#include "config/config_export.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/format.h"
#include "config/key_comments.h"
#include "config/key_table.h"
#include "platform/safe_file.h"

namespace ksw {

void ConfigWriter::put(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // A first pass with a null buffer measures the output; va_copy is needed because that pass
    // consumes an argument list the second pass must read again.
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed > 0) {
        const size_t at = out_.size();
        // One extra byte for the terminator vsnprintf writes, popped afterwards; a format that
        // prints nothing or fails adds nothing.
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
    // The caller's block stays unchanged; only this copy receives the password before the sections
    // read it.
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
    // Reserves room for one added CR per 16 characters of text.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Every LF gains a CR in front of it, turning "a\nb\n" into "a\r\nb\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

bool writeConfigFile(const std::filesystem::path& path, std::string_view text, int* error) {
    // The file holds the switch's passwords in clear: the owner's eyes only.
    return writeFileSafely(path, withCrLf(text), 0600, error);
}

}  // namespace ksw
