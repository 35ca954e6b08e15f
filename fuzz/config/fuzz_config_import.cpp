// libFuzzer target: the importers of every generation row and the import driver's file preview
// on arbitrary files. Whatever the file holds, the lenient importers (rows 0, 2 to 5) accept it,
// the strict ones (rows 1 and 6) either accept it or leave the block exactly as it was, every
// importer keeps the block's size and leaves a block that exports to a complete file, and a
// strict import that passed gives the same block when the file is applied a second time.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_export.h"
#include "config/generations.h"
#include "config/import_preview.h"
#include "config/value_lookup.h"
#include "fuzz_support.h"

using namespace ksw;
using ksw::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    DeviceRecord device;
    device.modelId = 0x6098;
    setFieldText(device.modelName, "LX6008-SS-SC-T");
    setFieldText(device.password, "secret");

    ImportPreview preview = previewImport(device, content);
    check(preview.outcome != PreviewOutcome::Ready ||
          (preview.changeMask & ~(0x40Full | (uint64_t{1} << 53))) == 0);

    for (int r = 0; r <= 6; ++r) {
        const ConfigGeneration& row = configGenerationTable()[r];
        const bool strict = r == 1 || r == 6;
        std::vector<uint8_t> block(row.blockSize(), 0x5A);
        const std::vector<uint8_t> before = block;
        DeviceRecord copy = device;
        copy.modelId = r <= 1 ? 0x0518 : r == 6 ? 0x0726 : device.modelId;
        copy.ext726A = copy.ext726B = 0xFFFFFFFFu;  // every port of a KSW-726 fitted
        ConfigFileText file(content);
        uint64_t changes = 0;
        const uint32_t mask = row.importFile(row, copy, block, file, changes);
        check(strict || mask == 0);
        check(mask == 0 || block == before);
        check(block.size() == row.blockSize());
        check(copy.password[16] == '\0');
        const std::string text = exportFile(row, copy, block);
        check(text.starts_with(kConfigFileHeader));
        check(text.ends_with(kEndOfFileMarker));
        if (strict && mask == 0) {
            ConfigFileText again(content);
            std::vector<uint8_t> second = block;
            check(row.importFile(row, copy, second, again, changes) == 0);
            check(second == block);
        }
    }
    return 0;
}
