#pragma once
// Key lookups over a configuration file, the way every importer reads its values.
//
// The file is read line by line (a line longer than the line buffer is taken in pieces, each
// piece as a line of its own); comment lines (first character '#') are skipped; a line's key
// is its first whitespace-delimited token and is compared whole and case-sensitively; the
// first line with the key wins. Each lookup returns its value as a string of its own:
//   - kDoNothing ("donothing") when no line has the key: the importer leaves the item alone;
//   - "" when the key stands alone on its line;
//   - else the value, without the characters below '!' (blanks, tabs, CR) at its end.
// Lines may end in LF or CR LF.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ksw {

inline constexpr std::string_view kDoNothing = "donothing";
inline bool isDoNothing(std::string_view value) { return value == kDoNothing; }

// Line buffers, in bytes with the terminator: the LX6008 importers read pieces of at most 329
// characters; kKswLineBuffer is the 199-character variant of the lookups.
constexpr size_t kLineBuffer = 330;
constexpr size_t kKswLineBuffer = 200;

// The line buffer of the KSW and KSW-726 importers: every line their exporters write fits (a
// VLAN list of all 64 entries is some 330 characters).
constexpr size_t kKsw726LineBuffer = 512;

// What becomes of a line longer than the line buffer: read in pieces, each piece taken as a
// line of its own (the LX6008 importers), or skipped whole, so that neither a cut value nor a
// piece of a long value taken for a key line can reach a block (the KSW importers).
enum class LongLines { Pieces, Skip };

class ConfigFileText {
public:
    // The file's contents as read from disk (CR LF or LF line ends).
    explicit ConfigFileText(std::string content, size_t lineBuffer = kLineBuffer,
                            LongLines longLines = LongLines::Pieces);
    // Nothing when the file cannot be read.
    static std::optional<ConfigFileText> load(const std::filesystem::path& path, size_t lineBuffer = kLineBuffer);

    // By setting name (the key comes from the key table; a setting without a file key gives
    // kDoNothing). Token: the first whitespace-delimited word after the key. Text: the rest
    // of the line after the key and its separating blanks and tabs, inner blanks kept.
    std::string findValueToken(std::string_view settingName);
    std::string findValueText(std::string_view settingName);
    // Like findValueText, but from where the last lookup stopped (the line after its match,
    // or the end of the file), for list records that repeat their key.
    std::string findNextValueText(std::string_view settingName);

    // The same lookups by literal file key.
    std::string tokenOfKey(std::string_view fileKey);
    std::string textOfKey(std::string_view fileKey);
    std::string nextTextOfKey(std::string_view fileKey);

    const std::string& content() const { return content_; }

private:
    enum class Take { Token, Text };
    std::string scan(std::string_view fileKey, Take take);
    // The next piece of at most lineBuffer-1 characters, ending after a LF when one comes
    // first; nothing at the end of the file.
    std::optional<std::string_view> nextPiece();

    std::string content_;
    size_t lineBuffer_;
    LongLines longLines_;
    size_t position_ = 0;
};

}  // namespace ksw
