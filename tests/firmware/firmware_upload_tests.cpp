// The upload of one image to one simulated switch on loopback: the bytes that arrive, the
// FB.bin checksum, and the result for every way a switch can answer.

#include <gtest/gtest.h>

#include <cerrno>

#include "firmware/firmware_upload.h"
#include "firmware_test_support.h"
#include "sim/plant_file.h"

namespace ksw {
namespace {

using namespace fwtest;

// Starts from the short loopback timeouts and allows 3000 ms for firmwareFinalMs, so the wait for
// the switch's final answer outlasts the simulated write times used below.
ChannelTimeouts uploadTimeouts() {
    ChannelTimeouts t = quickTimeouts(500);
    t.firmwareFinalMs = 3000;
    return t;
}

// Runs the worker of one entry to its end, as the session's thread would.
struct Outcome {
    // 0 on success, otherwise the negative code that switchFailureText turns into the row's text.
    int32_t result;
    UpgradeState state;
    // The errno recorded when the image file itself cannot be used, such as ENOENT, EISDIR or
    // EFBIG.
    int32_t imageError;
};
// Fills an entry from the simulated device's record, then runs runSwitchUpload on the calling
// thread to completion, so the atomics are read only after the worker is done.
Outcome upload(const SimDeviceConfig& device, int32_t code, const std::filesystem::path& image,
           const ChannelTimeouts& timeouts = uploadTimeouts(), const char* password = "") {
    UpgradeEntry entry;
    entry.device = recordOf(device);
    setFieldText(entry.device.password, password);
    entry.uploadCode = code;
    entry.imagePath = image;
    runSwitchUpload(entry, timeouts);
    return {entry.result.load(), entry.currentState(), entry.imageError.load()};
}

// The sum as the switch computes it: little-endian words, a short last word zero-padded.
uint32_t expectedChecksum(const std::vector<uint8_t>& bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = 0;
        // Byte k lands at bit 8 * k, which makes the word little-endian; in a short last word the
        // missing high bytes stay zero, so 02 03 gives 0x0302.
        for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k) word |= uint32_t(bytes[i + k]) << (8 * k);
        // The sum wraps modulo 2^32, so 1 + 0xFFFFFFFF comes to 0.
        sum += word;
    }
    return sum;
}

TEST(WordChecksum, WholeAndPartialWordsAcrossPieces) {
    // 01 00 00 00 | FF FF FF FF | 02 03 -> 1 + 0xFFFFFFFF (wraps to 0) + 0x0302
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 3};
    // Every split point, including those inside a word, must give the same sum, so add() has to
    // carry a partial word over to the next call.
    for (size_t split = 0; split <= bytes.size(); ++split) {
        WordChecksum sum;
        sum.add(std::span(bytes).first(split));
        sum.add(std::span(bytes).subspan(split));
        EXPECT_EQ(sum.value(), 0x0302u) << split;
    }
    // With nothing added the sum is 0.
    EXPECT_EQ(WordChecksum().value(), 0u);
}

TEST(FirmwareUpload, RequestCarriesCodeAndLittleEndianSizeThenTheImage) {
    ImageFolder folder;
    const auto bytes = imageBytes(1025);
    // The peer takes the 5-byte request, then the 1025 image bytes, and answers with 0x0D status
    // pairs around them.
    ScriptedPeer peer("127.81.1.2", {{5, {{0x0D, 0x00}}}, {1025, {}}, {0, {{0x0D, 0x01}}}});
    CommandChannel channel(uploadTimeouts());
    ASSERT_EQ(OpenConnection(channel, ip("127.81.1.2")), 0);
    UpgradeEntry entry;
    entry.uploadCode = kUploadFirmware;
    entry.imagePath = folder.write("a.rom", bytes);
    EXPECT_EQ(Upload(channel, entry), 0);
    // imageSize is taken from the file, 1025 here, and is the size sent in the request.
    EXPECT_EQ(entry.imageSize.load(), 1025u);
    channel.close();
    peer.join();
    ASSERT_EQ(peer.received().size(), 3u);
    EXPECT_EQ(peer.received()[0], (B{0x0D, 0x01, 0x04, 0x00, 0x00}));  // 13, size 1025 little-endian
    EXPECT_EQ(peer.received()[1], bytes);
}

TEST(FirmwareUpload, ImagesArriveByteForByteWithTheFbBinChecksum) {
    struct Case {
        size_t size;
        int32_t code;
    };
    // One block, a block and one byte, two blocks of FB.bin, and FB.bin ending in a partial word.
    const Case cases[] = {{1024, kUploadFirmware}, {1025, kUploadBios}, {2048, kUploadFbBin},
                          {4099, kUploadFbBin},    {0, kUploadNova30}};
    ImageFolder folder;
    SimPlant plant({flashSwitch("127.81.2.2")});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, code " << c.code);
        // Seeding with the size gives each case different bytes, so a leftover image from an
        // earlier case cannot match the digest.
        const auto bytes = imageBytes(c.size, static_cast<uint32_t>(c.size));
        // All cases share one switch, so its flash state describes only the upload just made.
        Outcome run = upload(plant.sim.device(0), c.code, folder.write("image", bytes));
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.state, UpgradeState::Done);
        const SimFlashState flash = plant.sim.switchState(0).flash;
        EXPECT_EQ(flash.lastCode, c.code);
        EXPECT_EQ(flash.imageSize, c.size);
        EXPECT_EQ(flash.sha256, sha256(bytes));
        // Only the FB.bin code sends the word checksum; the other codes must leave checksumSent
        // false.
        EXPECT_EQ(flash.checksumSent, c.code == kUploadFbBin);
        if (c.code == kUploadFbBin) {
            EXPECT_EQ(flash.checksum, expectedChecksum(bytes));
            EXPECT_TRUE(flash.checksumOk);
        }
    }
}

TEST(FirmwareUpload, EveryAnswerOfTheSwitchGivesItsResult) {
    struct Case {
        const char* what;
        int32_t code;
        void (*configure)(SimFlashConfig&);
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {"final status 1 for code 13", 13, [](SimFlashConfig&) {}, 0, "Done"},
        {"final status 0 for code 13", 13, [](SimFlashConfig& f) { f.finalStatus = 0; }, -6, "Transmit fail"},
        {"first status 0 for code 37", 37, [](SimFlashConfig& f) { f.firstStatus = 0; }, -13, "Not support this model"},
        {"downgrade in the first answer", 13, [](SimFlashConfig& f) { f.firstStatus = 0xF9; }, -14,
         "Not admit downgrade firmware v1.0"},
        {"downgrade in the final answer", 42, [](SimFlashConfig& f) { f.finalStatus = 0xF9; }, -14,
         "Not admit downgrade firmware v1.0"},
        {"format error first", 13, [](SimFlashConfig& f) { f.firstStatus = 0xFC; }, -10, "Firmware format error"},
        {"out of memory", 39, [](SimFlashConfig& f) { f.finalStatus = 0xFE; }, -1,
         "Firmware format error/Out of memory"},
        {"switch time-out status", 13, [](SimFlashConfig& f) { f.finalStatus = 0xFD; }, -4, "Timeout"},
        {"status without a code", 37, [](SimFlashConfig& f) { f.finalStatus = 0x7F; }, -6, "Transmit fail"},
        {"model without the code", 42, [](SimFlashConfig& f) { f.codes = {13}; }, -13, "Not support this model"},
        {"firmware code refused", 13, [](SimFlashConfig& f) { f.codes = {37}; }, -13, "Not support this model"},
        {"wrong code echoed", 13, [](SimFlashConfig& f) { f.fault = FlashFault::WrongCode; }, -6, "Transmit fail"},
        {"closed after the data", 39, [](SimFlashConfig& f) { f.fault = FlashFault::CloseWithoutAnswer; }, 0, "Done"},
        {"silent after the request", 13, [](SimFlashConfig& f) { f.fault = FlashFault::SilentAfterRequest; }, -4,
         "Timeout"},
    };
    ImageFolder folder;
    const auto image = folder.write("image.rom", imageBytes(3000));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string bind = "127.81.3." + std::to_string(i + 2);
        SimDeviceConfig d = flashSwitch(bind.c_str());
        d.flash.writeMs = 20;
        c.configure(d.flash);
        SimPlant plant({d});
        Outcome run = upload(d, c.code, image);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.state, c.result == 0 ? UpgradeState::Done : UpgradeState::Failed);
        // Success is compared with the literal "Done"; any failure goes through switchFailureText.
        // Status 0xF9 gives -14 whether it comes in the first or the final answer, and a switch
        // that closes after the data, without answering, still counts as done.
        EXPECT_EQ(c.result == 0 ? "Done" : switchFailureText(run.result), c.text);
    }
}

TEST(FirmwareUpload, ImagesThatCannotBeSentFailBeforeAnythingGoesOut) {
    ImageFolder folder;
    const auto huge = folder.path() / "huge.rom";
    {
        // put creates the file, and resize_file then grows it to kImageSizeMax + 1 bytes.
        std::ofstream(huge).put('x');
        std::filesystem::resize_file(huge, kImageSizeMax + 1);  // sparse: takes no room
    }
    struct Case {
        std::filesystem::path image;
        int32_t error;
    };
    const Case cases[] = {{folder.path() / "missing.rom", ENOENT}, {folder.path(), EISDIR}, {huge, EFBIG}};
    SimPlant plant({flashSwitch("127.81.4.2")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.string());
        Outcome run = upload(plant.sim.device(0), kUploadFirmware, c.image);
        // Each unusable image gives -10 with its own errno; the switch's request count of 0 at the
        // end shows nothing reached it.
        EXPECT_EQ(run.result, -10);
        EXPECT_EQ(run.imageError, c.error);
        EXPECT_EQ(switchFailureText(run.result), "Firmware format error");
    }
    EXPECT_EQ(plant.sim.switchState(0).flash.requests, 0u);
}

TEST(FirmwareUpload, SessionThatCannotBeOpenedOrAuthenticatedIsTransmitFail) {
    ImageFolder folder;
    const auto image = folder.write("image.rom", imageBytes(100));
    SimDeviceConfig locked = flashSwitch("127.81.5.2");
    locked.adminPassword = "secret";
    SimDeviceConfig refusing = flashSwitch("127.81.5.3");
    refusing.faults.command = CommandFault::Refuse;
    SimPlant plant({locked, refusing});
    // A wrong password and a refused command session both give -6, "Transmit fail".
    EXPECT_EQ(upload(locked, kUploadFirmware, image, uploadTimeouts(), "guess").result, -6);
    EXPECT_EQ(upload(refusing, kUploadFirmware, image).result, -6);
    EXPECT_EQ(upload(locked, kUploadFirmware, image, uploadTimeouts(), "secret").result, 0);
    // Only the final attempt with the right password delivered an image to the locked switch.
    EXPECT_EQ(plant.sim.switchState(0).flash.images, 1u);
}

TEST(FirmwareUpload, StalledReceiverTimesOutAfterTheNoProgressTime) {
    ImageFolder folder;
    // Larger than what the loopback buffers of both ends hold.
    const auto image = folder.write("big.rom", imageBytes(24 << 20));
    SimDeviceConfig d = flashSwitch("127.81.6.2");
    d.flash.fault = FlashFault::StallData;
    d.flash.stallAfter = 4096;
    SimPlant plant({d});
    ChannelTimeouts t = uploadTimeouts();
    t.uploadStallMs = 700;
    const int64_t start = steadyMs();
    Outcome run = upload(d, kUploadFirmware, image, t);
    // With uploadStallMs at 700, a transfer that makes no progress ends as -4, "Timeout", no
    // sooner than 700 ms and well before 4000 ms.
    EXPECT_EQ(run.result, -4);
    EXPECT_GE(elapsedMs(start), 700);
    EXPECT_LT(elapsedMs(start), 4000);
}

TEST(FlashPlantKey, ReadsEveryKeyAndNamesAWrongOne) {
    std::string error;
    // firstStatus is given as a hex string and finalStatus as the decimal 249, which is 0xF9; both
    // forms must be accepted.
    auto plant = parsePlant(R"({"devices": [{"modelId": 1, "mac": "02:00:00:00:00:01", "flash":
        {"codes": [13, 39], "writeMs": 50, "firstStatus": "0xFC", "finalStatus": 249, "fault": "stallData",
         "stallAfter": 4096}}]})", &error);
    ASSERT_TRUE(plant) << error;
    const SimFlashConfig& f = plant->front().flash;
    EXPECT_EQ(f.codes, (std::vector<int>{13, 39}));
    EXPECT_EQ(f.writeMs, 50);
    EXPECT_EQ(f.firstStatus, 0xFC);
    EXPECT_EQ(f.finalStatus, 0xF9);
    EXPECT_EQ(f.fault, FlashFault::StallData);
    EXPECT_EQ(f.stallAfter, 4096u);

    // 38 is not an upload code and 256 does not fit in a byte; each message must start with the
    // path devices[0].flash, which rfind(message, 0) == 0 checks as a prefix.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"fault": "slow"})", "devices[0].flash: fault: expected one of"},
        {R"({"codes": [38]})", "devices[0].flash: codes: expected a list of upload codes"},
        {R"({"finalStatus": 256})", "devices[0].flash: finalStatus: expected a status byte"},
        {R"({"speed": 1})", "devices[0].flash: speed: unknown key"},
    };
    for (const auto& [flash, message] : bad) {
        const std::string text =
            std::string(R"({"devices": [{"modelId": 1, "mac": "02:00:00:00:00:01", "flash": )") + flash + "}]}";
        EXPECT_FALSE(parsePlant(text, &error)) << flash;
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace ksw
