// libFuzzer target: the key lookups on arbitrary files, with the line buffers of every importer
// (long lines read in pieces, or skipped whole as the KSW importers read them). The input's first
// line is the key looked up, the rest the file.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/value_lookup.h"
#include "fuzz_support.h"

using namespace ksw;
using ksw::fuzz::check;

namespace {

// What every value a lookup returns satisfies, whatever the file held: it fits a line, a text
// ends in a visible character, a token holds no whitespace.
void checkText(const std::string& value, size_t lineBuffer) {
    if (isDoNothing(value)) return;
    check(value.size() < lineBuffer);
    check(value.find('\n') == std::string::npos);
    check(value.empty() || static_cast<unsigned char>(value.back()) >= '!');
}

void checkToken(const std::string& value, size_t lineBuffer) {
    check(value.size() < lineBuffer);
    check(value.find_first_of(" \t\n\v\f\r") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lf = input.find('\n');
    const std::string key(input.substr(0, lf == std::string_view::npos ? input.size() : lf));
    const std::string content(lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1));
    const struct {
        size_t buffer;
        LongLines longLines;
    } readers[] = {{kLineBuffer, LongLines::Pieces}, {kKswLineBuffer, LongLines::Pieces},
                   {kKsw726LineBuffer, LongLines::Skip}};
    for (const auto [buffer, longLines] : readers) {
        ConfigFileText file(content, buffer, longLines);
        checkToken(file.tokenOfKey(key), buffer);
        checkText(file.textOfKey(key), buffer);
        for (int i = 0; i < 64; ++i) {
            const std::string next = file.nextTextOfKey(key);
            checkText(next, buffer);
            if (isDoNothing(next)) break;
        }
        checkToken(file.findValueToken("D_CONF_ETH_IPADDR"), buffer);
        checkText(file.findValueText("D_CONF_ETH_NAME"), buffer);
    }
    return 0;
}
