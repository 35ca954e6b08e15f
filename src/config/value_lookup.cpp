/*
 * Turns a configuration file's text into key lookups that share one read position. The constructor
 * turns CR LF into LF; nextPiece then cuts the text into pieces of at most lineBuffer-1
 * characters, splitting or skipping an over-long line by longLines_; scan walks those pieces and
 * returns the word or the trimmed rest after the first matching key. The token and text lookups
 * set position_ back to 0 first, while the "next" lookups continue after the last match, so
 * repeated keys are read by one rewinding lookup followed by next lookups, in order.
 */
#include "config/value_lookup.h"

#include <fstream>
#include <iterator>

#include "config/key_table.h"

namespace ksw {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
// The cast keeps bytes of 0x80 and above from counting as below '!', which a signed char would
// make negative.
bool belowExclamation(char c) { return static_cast<unsigned char>(c) < '!'; }

// CR LF becomes LF, as a text-mode read gives it; a lone CR stays and is stripped as a
// trailing character below '!'.
std::string withLfEnds(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// Skips leading whitespace and returns the following word; `at` ends just after it.
std::string_view wordAt(std::string_view line, size_t& at) {
    while (at < line.size() && isSpace(line[at])) ++at;
    const size_t start = at;
    while (at < line.size() && !isSpace(line[at])) ++at;
    return line.substr(start, at - start);
}

std::string restOfLine(std::string_view line, size_t at) {
    while (at < line.size() && isBlankOrTab(line[at])) ++at;
    // "key \n" and "key" at the end of the text both give "", as only blanks and tabs are skipped
    // before the test.
    if (at >= line.size() || line[at] == '\n') return {};
    std::string_view value = line.substr(at);
    while (!value.empty() && belowExclamation(value.back())) value.remove_suffix(1);
    return std::string(value);
}

}  // namespace

ConfigFileText::ConfigFileText(std::string content, size_t lineBuffer, LongLines longLines)
    : content_(withLfEnds(std::move(content))), lineBuffer_(lineBuffer < 2 ? 2 : lineBuffer), longLines_(longLines) {}

std::optional<ConfigFileText> ConfigFileText::load(const std::filesystem::path& path, size_t lineBuffer) {
    // Binary mode keeps the CR bytes, which the constructor then handles itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return ConfigFileText(std::move(content), lineBuffer);
}

std::optional<std::string_view> ConfigFileText::nextPiece() {
    while (position_ < content_.size()) {
        const std::string_view rest = std::string_view(content_).substr(position_);
        // With lineBuffer 330, a 500-character line gives a 329-character piece under Pieces, then
        // its last 171 characters with the LF. A line of exactly 329 characters is taken whole
        // under Skip too, and its LF follows as a piece of its own.
        size_t length = std::min(rest.size(), lineBuffer_ - 1);
        if (size_t lf = rest.substr(0, length).find('\n'); lf != std::string_view::npos) {
            length = lf + 1;
        } else if (longLines_ == LongLines::Skip && length < rest.size() && rest[length] != '\n') {
            // Too long for the buffer: the whole line, up to and with its line feed, is skipped.
            const size_t lf = rest.find('\n', length);
            position_ += lf == std::string_view::npos ? rest.size() : lf + 1;
            continue;
        }
        position_ += length;
        std::string_view piece = rest.substr(0, length);
        // A NUL ends the line for a reader that sees it as a C string.
        if (size_t nul = piece.find('\0'); nul != std::string_view::npos) piece = piece.substr(0, nul);
        return piece;
    }
    return std::nullopt;
}

std::string ConfigFileText::scan(std::string_view fileKey, Take take) {
    if (fileKey.empty()) {
        // Moving to the end makes a following next lookup return kDoNothing as well.
        position_ = content_.size();
        return std::string(kDoNothing);
    }
    while (auto piece = nextPiece()) {
        const std::string_view line = *piece;
        // Only a '#' in the first character counts, which includes a later piece of a long line
        // that happens to begin with '#'.
        if (!line.empty() && line.front() == '#') continue;
        size_t at = 0;
        // The whole word must match: the key "ip" does not match a line starting with "ipaddr".
        if (wordAt(line, at) != fileKey) continue;
        if (take == Take::Token) return std::string(wordAt(line, at));
        return restOfLine(line, at);
    }
    // position_ now stands at the end, so further next lookups also return kDoNothing.
    return std::string(kDoNothing);
}

std::string ConfigFileText::tokenOfKey(std::string_view fileKey) {
    position_ = 0;
    return scan(fileKey, Take::Token);
}

std::string ConfigFileText::textOfKey(std::string_view fileKey) {
    position_ = 0;
    return scan(fileKey, Take::Text);
}

std::string ConfigFileText::nextTextOfKey(std::string_view fileKey) { return scan(fileKey, Take::Text); }

std::string ConfigFileText::findValueToken(std::string_view settingName) { return tokenOfKey(keyOf(settingName)); }

std::string ConfigFileText::findValueText(std::string_view settingName) { return textOfKey(keyOf(settingName)); }

std::string ConfigFileText::findNextValueText(std::string_view settingName) {
    return nextTextOfKey(keyOf(settingName));
}

}  // namespace ksw
