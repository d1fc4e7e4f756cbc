// A dBASE table from the fuzzer's bytes, opened read-only (mapped) and for writing (plain reads);
// every field of every record is read by every getter.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/storage/shape/dbf_file.h"
#include "app/storage/shape/mapped_file.h"
#include "tests/support/fuzz_device_root.h"

namespace {

bool Setup() {
    fuzz_support::DeviceRoot();
    SetMappingWindowSize(4096);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    fuzz_support::WriteDeviceFile(L"\\t.dbf", std::string(reinterpret_cast<const char*>(data), size));
    for (bool readOnly : {true, false}) {
        CDbfFile table(L"\\t.dbf");
        if (!table.Open(readOnly, false, 0))
            continue;
        const int records = std::min(table.GetRecordCount(), 5000);
        for (int i = 0; i < records; ++i) {
            if (!table.SelectRecord(i))
                break;
            table.IsRecordDeleted(i);
            for (int k = 0; k < table.GetFieldCount(); ++k) {
                table.GetFieldName(k);
                table.GetText(k);
                table.GetTrimmedText(k);
                table.GetDouble(k);
                table.GetInt(k);
                table.GetLogical(k);
                table.GetDateText(k);
            }
        }
    }
    return 0;
}
