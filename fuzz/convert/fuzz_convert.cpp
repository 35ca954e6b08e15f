// libFuzzer target: a whole conversion of arbitrary bytes, in the mode chosen by the first
// byte. Every AVI written must end with its index, and nothing else may be left behind.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "convert/pes_to_avi_converter.h"
#include "fuzz_support.h"
#include "platform/notifier.h"

using namespace ksw;

namespace {

struct Setup {
    RecordingNotifier quiet;
    ScopedNotifier scoped{quiet};
    // In memory where possible: every AVI written is flushed to its disk.
    std::filesystem::path dir = (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                           : std::filesystem::temp_directory_path()) /
                                ("kswcfg-fuzz-" + std::to_string(::getpid()));
    std::ofstream devNull{"/dev/null"};
    Setup() { std::filesystem::create_directories(dir); }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size == 0) return 0;
    const auto input = setup.dir / "rec.pes";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    PesToAviConverter converter;
    converter.setErrorStream(setup.devNull);
    converter.setMode(data[0] % 3 == 0 ? ConvertMode::VideoAudio : data[0] % 3 == 1 ? ConvertMode::Video : ConvertMode::Audio);
    const ConvertResult result = converter.convert(input.string());
    fuzz::check(result.status != ConvertStatus::OutputError && result.status != ConvertStatus::InputError);
    const bool written = std::filesystem::exists(result.outputPath);
    fuzz::check(written == (result.status == ConvertStatus::Converted));
    // The input, the AVI when one was written, and no temporary file left.
    const auto entries = std::distance(std::filesystem::directory_iterator(setup.dir), {});
    fuzz::check(entries == (written ? 2 : 1));
    if (written) {
        const auto length = std::filesystem::file_size(result.outputPath);
        std::ifstream avi(result.outputPath, std::ios::binary);
        char riff[8] = {};
        avi.read(riff, 8);
        const uint32_t riffSize = uint8_t(riff[4]) | uint8_t(riff[5]) << 8 | uint8_t(riff[6]) << 16 | uint32_t(uint8_t(riff[7])) << 24;
        fuzz::check(riffSize + 8 == length && length % 4 == 0);
        std::filesystem::remove(result.outputPath);
    }
    return 0;
}
