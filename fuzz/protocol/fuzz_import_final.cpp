// libFuzzer target: the final answer of CMD_IMPORT_FILE. Whatever the switch sends, the result
// is one of the three the program knows, and the function it names is a text of at most 30
// characters that comes back the same in an answer built from it.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "protocol/frames.h"

using namespace ksw;
using ksw::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ImportOutcome outcome = parseImportFinal(std::span(data, size));
    check(outcome.result == 0 || outcome.result == -1 || outcome.result == -2);
    check(outcome.function.size() <= kImportFunctionMax);
    check(outcome.function.find('\0') == std::string::npos);
    if (outcome.result == -2) {
        const ImportOutcome again = parseImportFinal(buildImportFinal(kImportStatusInvalid, outcome.function));
        check(again.result == -2 && again.function == outcome.function);
    }
    return 0;
}
