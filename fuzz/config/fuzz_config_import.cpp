// libFuzzer target: the LX6008 importers of rows 2 to 5 and the import driver's file preview on
// arbitrary files. Whatever the file holds, the lenient importers accept it, keep the block's
// size, and leave a block that exports to a complete file.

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

    for (int r = 2; r <= 5; ++r) {
        const ConfigGeneration& row = configGenerationTable()[r];
        std::vector<uint8_t> block(row.blockSize(), 0x5A);
        DeviceRecord copy = device;
        ConfigFileText file(content);
        uint64_t changes = 0;
        check(row.importFile(row, copy, block, file, changes) == 0);
        check(block.size() == row.blockSize());
        check(copy.password[16] == '\0');
        const std::string text = exportFile(row, copy, block);
        check(text.starts_with(kConfigFileHeader));
        check(text.ends_with(kEndOfFileMarker));
    }
    return 0;
}
