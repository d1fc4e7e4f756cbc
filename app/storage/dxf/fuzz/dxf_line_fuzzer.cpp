// Decodes arbitrary bytes as a DXF line record and as its recovery file; a record that decodes
// serialises back to the same bytes.
#include "app/storage/dxf/dxf_line.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int length = size > 1 << 20 ? 1 << 20 : static_cast<int>(size);
    DxfLine line;
    if (line.Deserialize(data, length)) {
        int written = 0;
        std::unique_ptr<uint8_t[]> record(line.Serialize(written));
        fuzz_support::Check(written >= 4 && written <= length);
        // NaN payloads survive: the doubles are copied as bits.
        fuzz_support::Check(std::memcmp(record.get(), data, static_cast<size_t>(written)) == 0);
    }
    fuzz_support::WriteDeviceFile(L"\\fuzz\\line.log", std::string_view(reinterpret_cast<const char*>(data), size));
    DxfLine recovered;
    if (recovered.LoadRecoveryLog(L"\\fuzz\\line") == 1)
        fuzz_support::Check(4 + 24 * static_cast<std::size_t>(recovered.GetPointCount()) + 4 <= size);
    return 0;
}
