// A fuzzed ".log" of a MIF line: every whole vertex is read, and saved again byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/storage/mif/mif_line.h"
#include "platform/files/file_modes.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzz_support::WriteDeviceFile(L"l.log", input);
    MifLine line;
    const int loaded = line.LoadRecoveryLog(L"l");
    fuzz_support::Check(loaded == (size >= 16 ? 1 : 0));
    fuzz_support::Check(static_cast<size_t>(line.GetPointCount()) == size / 16);
    fuzz_support::Check(line.SaveRecoveryLog(L"m") == 1);
    std::string saved;
    fuzz_support::Check(files::ReadBinaryFile(L"m.log", saved));
    fuzz_support::Check(saved == input.substr(0, size / 16 * 16));
    return 0;
}
