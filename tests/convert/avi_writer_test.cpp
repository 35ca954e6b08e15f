// The AVI writer's chunk data copied from the input, across the input's read windows, from a
// file on disk and from one in memory.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "avi_check.h"
#include "convert/avi_writer.h"

namespace ksw::test {
namespace {

// The same 3 MiB source is read twice: once from a file in the scratch folder, and once through
// /proc/self/fd from a memfd, which lives on another filesystem than the AVI being written. In
// each case the chunk bytes must come out identical.
TEST(AviWriter, CopiesChunkDataFromTheInputFile) {
    ScratchDir dir;
    Bytes source(3 << 20);
    // The byte changes with each position and also with each 4 KiB page (i >> 12), so a window
    // copied from the wrong offset shows up in the MD5 sums.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 131 + (i >> 12));
    writeFile(dir.file("same-filesystem.pes"), source);
    const int memfd = ::memfd_create("other-filesystem", MFD_CLOEXEC);
    ASSERT_GE(memfd, 0);
    ASSERT_EQ(::pwrite(memfd, source.data(), source.size(), 0), ssize_t(source.size()));
    for (const std::string& input : {dir.file("same-filesystem.pes"), "/proc/self/fd/" + std::to_string(memfd)}) {
        InputFile in;
        ASSERT_TRUE(in.open(input));
        AviWriter avi;
        ASSERT_TRUE(avi.create(dir.file("out.avi"), {.video = true, .audio = false}));
        // The cuts are a small one inside the first window, 2 MiB starting at an unaligned offset,
        // and a 2 MiB range ending exactly at the last byte of the file.
        const uint64_t cuts[][2] = {{10, 1000}, {5000, 5000 + (2 << 20)}, {1 << 20, 3 << 20}};
        std::vector<Bytes> expected;
        for (const auto& [from, end] : cuts) {
            ASSERT_TRUE(avi.beginChunk(false, uint32_t(end - from), true));
            ASSERT_EQ(avi.appendFrom(in, from, end), PassOutcome::Done);
            expected.emplace_back(source.begin() + long(from), source.begin() + long(end));
        }
        // A range running one byte past the end must report ReadError. The final comparison still
        // expects three chunks, the last exactly 2 MiB, so nothing from this failed append reaches
        // the AVI.
        EXPECT_EQ(avi.appendFrom(in, source.size() - 10, source.size() + 1), PassOutcome::ReadError);
        ASSERT_TRUE(avi.finish({}));
        EXPECT_EQ(packetMd5s(readAvi(dir.file("out.avi")).chunkData("00dc")), packetMd5s(expected)) << input;
    }
    ::close(memfd);
}

}  // namespace
}  // namespace ksw::test
