/*
 * Runs the convert command. parseArgs turns the words into a mode and a list of files, then one
 * PesToAviConverter converts each file in turn. Converter messages reach err through
 * StreamNotifier, installed for the command's duration by ScopedNotifier. A ProgressBar is wired
 * in only when err is the real terminal. The exit status collects per-file failures, plus a final
 * check that at least one AVI was written.
 */
#include "cli/convert_command.h"

#include <unistd.h>

#include <iostream>
#include <optional>

#include "convert/pes_to_avi_converter.h"
#include "platform/exit_cleanup.h"
#include "platform/notifier.h"
#include "platform/safe_file.h"

namespace ksw::cli {

namespace {

const char* const kUsage = "usage: kswcfg convert [--mode both|video|audio] FILE...\n";

// Files shorter than this convert in a blink and get no progress bar.
constexpr uint64_t kLongFile = 16 << 20;

struct ConvertArgs {
    ConvertMode mode = ConvertMode::VideoAudio;
    std::vector<std::string> files;
};

// Maps the three words shown in the usage line; any other word, including an empty one, gives
// nothing.
std::optional<ConvertMode> parseMode(const std::string& word) {
    if (word == "both") return ConvertMode::VideoAudio;
    if (word == "video") return ConvertMode::Video;
    if (word == "audio") return ConvertMode::Audio;
    return std::nullopt;
}

// Returns nothing and sets error on a usage error; --help leaves files empty and sets help.
std::optional<ConvertArgs> parseArgs(const std::vector<std::string>& args, std::string& error, bool& help) {
    const auto fail = [&error](std::string why) {
        error = std::move(why);
        return std::optional<ConvertArgs>();
    };
    ConvertArgs parsed;
    // Set to false by "--"; after that every word is a file, even one starting with '-'.
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            help = true;
            return parsed;
        } else if (options && (a == "--mode" || a.starts_with("--mode="))) {
            // Example: "--mode=audio" is joined, and substr(7) drops the seven characters of
            // "--mode=", leaving "audio". "--mode audio" consumes the next word instead.
            const bool joined = a != "--mode";
            if (!joined && i + 1 == args.size()) return fail("--mode needs a value");
            const std::string value = joined ? a.substr(7) : args[++i];
            const auto mode = parseMode(value);
            if (!mode) return fail("unknown mode \"" + value + "\"");
            parsed.mode = *mode;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return fail("unknown option \"" + a + "\"");
        } else {
            parsed.files.push_back(a);
        }
    }
    // Checked only after the loop, so "--mode video" with no file is a usage error.
    if (parsed.files.empty()) return fail("no file given");
    return parsed;
}

// The converter's message boxes, as lines on the command's error stream.
class StreamNotifier : public Notifier {
public:
    explicit StreamNotifier(std::ostream& err) : err_(err) {}
    void notify(const Message& m) override {
        // An empty caption falls back to "Search Utility".
        err_ << (m.caption.empty() ? "Search Utility" : m.caption) << ": " << m.text << '\n';
    }

private:
    std::ostream& err_;
};

// "\r[#########           ]  45%" on the terminal, redrawn when the percentage changes.
class ProgressBar {
public:
    explicit ProgressBar(std::ostream& err) : err_(err) {}
    void show(uint64_t done, uint64_t total) {
        // Small inputs never draw, so shown_ stays -1 and end() writes nothing for them.
        if (total < kLongFile) return;
        // Example: done 45 of total 100 gives 45 percent, drawn as nine '#' and eleven spaces.
        // Repeated calls at the same percent are skipped.
        const int percent = int(done * 100 / total);
        if (percent == shown_) return;
        shown_ = percent;
        err_ << "\r[" << std::string(size_t(percent / 5), '#') << std::string(size_t(20 - percent / 5), ' ') << "] "
             << percent << "%" << std::flush;
    }
    void end() {
        // Overwrites the bar with spaces and returns the cursor so the next line starts clean.
        // Resetting shown_ lets the next file draw again from its first percent.
        if (shown_ >= 0) err_ << "\r" << std::string(28, ' ') << "\r" << std::flush;
        shown_ = -1;
    }

private:
    std::ostream& err_;
    int shown_ = -1;
};

// Comparing addresses keeps the bar off any other stream, such as a string stream, even when
// stderr is a terminal.
bool isTerminal(const std::ostream& err) { return &err == &std::cerr && ::isatty(STDERR_FILENO); }

}  // namespace

int runConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    bool help = false;
    const auto parsed = parseArgs(args, error, help);
    // Help is checked before the parse result because parseArgs returns early on --help.
    if (help) {
        out << kUsage;
        return 0;
    }
    if (!parsed) {
        err << "kswcfg convert: " << error << "\n" << kUsage;
        return 2;
    }
    StreamNotifier messages(err);
    ScopedNotifier scoped(messages);
    CleanUpOnSignal cleanup;  // Ctrl-C removes the AVI being written, then ends the program
    PesToAviConverter converter;
    converter.setMode(parsed->mode);
    converter.setErrorStream(err);
    ProgressBar bar(err);
    if (isTerminal(err)) converter.setProgress([&bar](uint64_t done, uint64_t total) { bar.show(done, total); });

    int status = 0;
    int converted = 0;
    for (const auto& file : parsed->files) {
        ConvertResult result;
        try {
            result = converter.convert(file);
        } catch (const std::exception& e) {
            // Out of memory on a huge file: that file fails, the others are still converted.
            err << file << ": not converted: " << e.what() << '\n';
            status = 1;
            continue;
        }
        // Clears the bar before the file's result line so the two do not share a row.
        bar.end();
        switch (result.status) {
            case ConvertStatus::Converted:
                out << result.outputPath << '\n';
                ++converted;
                break;
            case ConvertStatus::NoStreams:
                err << file << ": no video or audio data, no AVI written\n";
                // A file without streams does not change status by itself; only the check after
                // the loop catches the case where no file was converted.
                break;
            case ConvertStatus::InputError:
                // A read error during the conversion has been told already.
                err << file << ": not converted";
                if (result.inputError != 0) err << ": " << inputProblemText(result.inputError);
                err << '\n';
                status = 1;
                break;
            case ConvertStatus::NoMatchingStream:
            case ConvertStatus::OutputError:
                err << file << ": not converted\n";
                status = 1;
                break;
        }
    }
    // Example: two files, one Converted and one NoStreams, end with status 0. Two NoStreams files
    // end with status 1.
    if (status == 0 && converted == 0) {
        // Success would claim AVI files that do not exist.
        err << "kswcfg convert: nothing converted: no file held video or audio data\n";
        status = 1;
    }
    return status;
}

}  // namespace ksw::cli
