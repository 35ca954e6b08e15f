#pragma once
// Converts one recording (a PES file with video and G.711 mu-law audio, or a raw H.264
// stream) into an AVI file beside it, keeping video, audio or both.
//
// The chunks are written in one pass through the recording; a short look at its start
// finds the streams, the picture size and the first time stamp.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace ksw {

class InputFile;
class ProgressMeter;
struct AviStreams;
struct RecordingInfo;

enum class ConvertMode { VideoAudio, Video, Audio };

enum class ConvertStatus {
    Converted,         // the AVI file was written
    NoStreams,         // Video/Audio mode on a file with neither stream: processed, nothing written
    NoMatchingStream,  // the chosen stream is missing; a warning was shown, nothing written
    InputError,        // the input could not be opened or read
    OutputError,       // the AVI could not be created or written
};

struct ConvertResult {
    ConvertStatus status = ConvertStatus::InputError;
    std::string outputPath;
    uint32_t videoChunks = 0;
    uint32_t audioChunks = 0;
    int inputError = 0;  // InputError because the file could not be opened: errno (EINVAL: no regular file)
    // What the dialog marks "  OK  ": the file went through the converter.
    bool processed() const { return status == ConvertStatus::Converted || status == ConvertStatus::NoStreams; }
};

// The AVI beside the input: the file name's extension replaced by ".avi" (a dot in a folder
// name is left alone).
std::string aviPathFor(const std::string& inputPath);

class PesToAviConverter {
public:
    // Bytes done and bytes in all, over the passes that read the whole file.
    using ProgressFn = std::function<void(uint64_t done, uint64_t total)>;

    // How far into a PES recording its streams are looked for before its chunks are
    // written. A recording normally shows all its streams within its first second; the
    // chunk pass checks the guess against the whole file.
    static constexpr uint64_t kStreamLookAhead = 4 << 20;

    PesToAviConverter();

    void setMode(ConvertMode mode);
    // Where "error: file create error <path>" and the read/write errors go (stderr by default).
    void setErrorStream(std::ostream& err) { err_ = &err; }
    void setProgress(ProgressFn progress) { progress_ = std::move(progress); }

    // Missing streams and an input that cannot be opened are reported through the notifier.
    ConvertResult convert(const std::string& inputPath);

private:
    // How much of the recording the streams of a pass were taken from.
    enum class Known { FileStart, WholeFile };
    // What one pass through the recording came to: a status, or (only after a guess from the
    // file's start) the streams of the whole file, with which it is to be written again.
    struct PassResult;

    PassResult convertPass(InputFile& in, bool h264, RecordingInfo info, Known known, ProgressMeter& meter,
                           ConvertResult& result);
    PassResult writeAvi(InputFile& in, bool h264, const RecordingInfo& info, const AviStreams& streams, Known known,
                        ProgressMeter& meter, ConvertResult& result);

    bool wantVideo_ = true;
    bool wantAudio_ = true;
    std::ostream* err_;
    ProgressFn progress_;
};

}  // namespace ksw
