// Converter throughput against ffmpeg's remux of the same H.264 stream and against cp (the
// cost of reading and writing the same bytes), in one run on the same files.
//
//   bench_convert [WORK_DIR] [MB]      builds two recordings of about MB megabytes (512) and
//                                      prints MB/s and ratios; WORK_DIR defaults to a folder
//                                      in /dev/shm, so the disk's write-back does not drown
//                                      the differences between the programs
//   bench_convert --make WORK_DIR MB   only builds the recordings (for profiling)
//   bench_convert --convert FILE       converts one file (the timed child process)
//
// Every contender runs as a child process on page-cached input. The contenders take turns,
// round after round, and each one's output is removed before the next one runs, so no run
// pays for the pages an earlier one left behind; the median of the rounds counts, by
// elapsed time and by CPU time (user + system; steadier on a busy machine).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/format.h"
#include "convert/pes_to_avi_converter.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// The recorder's private SEI: time stamp (90 kHz) and picture size with marker bits.
Bytes privateSei(uint32_t width, uint32_t height, uint32_t time90k) {
    Bytes nal = {0, 0, 0, 1, 0x26, 5, 20, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B};
    for (int shift : {25, 18, 11, 4}) nal.push_back(uint8_t(0x80 | ((time90k >> shift) & 0x7F)));
    nal.push_back(uint8_t(0xF0 | (time90k & 0x0F)));
    for (uint32_t v : {width, height}) nal.insert(nal.end(), {uint8_t(0x80 | (v >> 8)), uint8_t(v)});
    nal.insert(nal.end(), {0xAA, 0x80});
    return nal;
}

// Frames of an Annex B stream as lists of NAL units (without start codes); an encoder SEI is left out.
std::vector<std::vector<Bytes>> h264Frames(const Bytes& s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) starts.push_back(i + 3);
    std::vector<std::vector<Bytes>> frames(1);
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : s.size();
        while (end > starts[k] && s[end - 1] == 0) --end;
        const int type = s[starts[k]] & 0x1F;
        if (type == 6) continue;
        frames.back().emplace_back(s.begin() + long(starts[k]), s.begin() + long(end));
        if (type == 1 || type == 5) frames.emplace_back();
    }
    frames.pop_back();
    return frames;
}

// Repeats the encoded frames, each with its SEI, until the file reaches `bytes`.
void writeH264Recording(const fs::path& out, const std::vector<std::vector<Bytes>>& frames, uint64_t bytes) {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    uint32_t time = 0x11223344;
    for (uint64_t written = 0; written < bytes;) {
        for (const auto& nals : frames) {
            Bytes unit;
            for (size_t k = 0; k < nals.size(); ++k) {
                if (k + 1 == nals.size()) append(unit, privateSei(1280, 720, time));
                append(unit, {0, 0, 0, 1});
                append(unit, nals[k]);
            }
            file.write(reinterpret_cast<const char*>(unit.data()), std::streamsize(unit.size()));
            written += unit.size();
            time += 3000;
            if (((time >> 8) & 0xFFFF) == 0 || (time & 0xFFFF) == 0) time += 0x101;
        }
    }
}

// JPEG frames in open-ended (length 0) packets, each followed by 1/30 s of audio.
void writePesRecording(const fs::path& out, const std::vector<Bytes>& jpegs, const Bytes& audio, uint64_t bytes) {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    uint32_t second = 1700000000;
    for (uint64_t written = 0, n = 0; written < bytes; ++n) {
        Bytes video(41, 0xFF);
        video[0] = 0, video[1] = 0, video[2] = 1, video[3] = 0xD0, video[4] = 0, video[5] = 0;
        video[8] = 32;
        ksw::putBe32(video, 32, second + uint32_t(n / 30));
        video[40] = 0x12;
        append(video, jpegs[n % jpegs.size()]);
        Bytes sound(32, 0xFF);
        sound[0] = 0, sound[1] = 0, sound[2] = 1, sound[3] = 0xC0;
        ksw::putBe16(sound, 4, 266 + 26);
        sound.insert(sound.end(), audio.begin() + long((n * 266) % (audio.size() - 266)),
                     audio.begin() + long((n * 266) % (audio.size() - 266) + 266));
        for (const Bytes* p : {&video, &sound}) file.write(reinterpret_cast<const char*>(p->data()), std::streamsize(p->size()));
        written += video.size() + sound.size();
    }
}

struct Timing {
    double seconds = 0;
    double cpuSeconds = 0;
    long maxRssKb = 0;
};

double toSeconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// One run of a child process; its output file is removed afterwards.
Timing timeChild(const std::vector<std::string>& argv, const fs::path& output) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Timing t;
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("failed: " + argv[0]);
    t.cpuSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
    t.maxRssKb = usage.ru_maxrss;
    fs::remove(output);
    return t;
}

struct Contender {
    std::vector<std::string> argv;
    fs::path output;
    std::vector<Timing> runs;
};

// The median run by elapsed time and by CPU time, and the largest peak memory.
Timing medianOf(std::vector<Timing> runs) {
    Timing m;
    const auto middle = [&runs](auto member) {
        std::vector<double> v;
        for (const auto& r : runs) v.push_back(r.*member);
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    m.seconds = middle(&Timing::seconds);
    m.cpuSeconds = middle(&Timing::cpuSeconds);
    for (const auto& r : runs) m.maxRssKb = std::max(m.maxRssKb, r.maxRssKb);
    return m;
}

// Runs the contenders in turn for `rounds` rounds; one median timing per contender.
std::vector<Timing> race(std::vector<Contender> contenders, int rounds) {
    for (int round = 0; round < rounds; ++round)
        for (auto& c : contenders) c.runs.push_back(timeChild(c.argv, c.output));
    std::vector<Timing> medians;
    for (const auto& c : contenders) medians.push_back(medianOf(c.runs));
    return medians;
}

void report(const std::string& name, const fs::path& input, const Timing& ours, const Timing* ffmpeg, const Timing& cp) {
    const double mb = double(fs::file_size(input)) / 1e6;
    std::printf("%s, %.0f MB (kswcfg peak RSS %ld MB)\n", name.c_str(), mb, ours.maxRssKb / 1024);
    std::printf("  %-16s %8s %8s\n", "", "elapsed", "CPU");
    const auto row = [mb](const char* who, const Timing& t) {
        std::printf("  %-16s %5.0f MB/s %5.0f MB/s\n", who, mb / t.seconds, mb / t.cpuSeconds);
    };
    row("kswcfg convert", ours);
    if (ffmpeg) row("ffmpeg -c copy", *ffmpeg);
    row("cp", cp);
    if (ffmpeg)
        std::printf("  speed vs ffmpeg remux: %.2fx elapsed, %.2fx CPU (target >= 2)\n", ffmpeg->seconds / ours.seconds,
                    ffmpeg->cpuSeconds / ours.cpuSeconds);
    std::printf("  time vs cp:            %.2fx elapsed, %.2fx CPU (target <= 2)\n", ours.seconds / cp.seconds,
                ours.cpuSeconds / cp.cpuSeconds);
}

// Builds h264.pes and mjpeg.pes of about `bytes` each in work.
void makeRecordings(const fs::path& work, uint64_t bytes) {
    fs::create_directories(work);
    const auto w = [&work](const char* name) { return (work / name).string(); };
    std::cout << "building recordings in " << work << " ..." << std::endl;
    run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -vf noise=alls=12:allf=t "
        "-frames:v 60 -c:v libx264 -preset ultrafast -qp 26 -bf 0 -g 30 -f h264 " + w("src.h264"));
    run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x480:rate=30 -vf noise=alls=20:allf=t "
        "-frames:v 30 -q:v 5 " + w("f%02d.jpg"));
    run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000:duration=4 -f mulaw " + w("a.ul"));
    std::vector<Bytes> jpegs;
    for (int i = 1; i <= 30; ++i) jpegs.push_back(readAll(work / ksw::formatString("f%02d.jpg", i)));
    writeH264Recording(work / "h264.pes", h264Frames(readAll(work / "src.h264")), bytes);
    writePesRecording(work / "mjpeg.pes", jpegs, readAll(work / "a.ul"), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 3 && mode == "--convert") {
        ksw::PesToAviConverter converter;
        return converter.convert(argv[2]).status == ksw::ConvertStatus::Converted ? 0 : 1;
    }
    const bool makeOnly = mode == "--make";
    const int first = makeOnly ? 2 : 1;
    const fs::path defaultWork = fs::is_directory("/dev/shm") ? "/dev/shm/kswcfg-bench-convert" : "bench-convert-work";
    const fs::path work = fs::absolute(argc > first ? fs::path(argv[first]) : defaultWork);
    makeRecordings(work, uint64_t(argc > first + 1 ? std::stoul(argv[first + 1]) : 512) << 20);
    if (makeOnly) return 0;

    const std::string self = fs::canonical("/proc/self/exe").string();
    const auto w = [&work](const char* name) { return (work / name).string(); };
    constexpr int kRounds = 7;
    const auto h264 = race({{{self, "--convert", w("h264.pes")}, work / "h264.avi", {}},
                            {{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "h264", "-i", w("h264.pes"), "-c", "copy",
                              w("ffmpeg.avi")},
                             work / "ffmpeg.avi",
                             {}},
                            {{"cp", w("h264.pes"), w("copy.pes")}, work / "copy.pes", {}}},
                           kRounds);
    const auto pes = race({{{self, "--convert", w("mjpeg.pes")}, work / "mjpeg.avi", {}},
                           {{"cp", w("mjpeg.pes"), w("copy.pes")}, work / "copy.pes", {}}},
                          kRounds);
    std::printf("median of %d rounds\n", kRounds);
    report("H.264", work / "h264.pes", h264[0], &h264[1], h264[2]);
    report("PES", work / "mjpeg.pes", pes[0], nullptr, pes[1]);
    fs::remove_all(work);
    return 0;
}
