// A dBASE table from the fuzzer's bytes, opened read-only (mapped) and for writing (plain reads);
// every field of every record is read by every getter.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/storage/shape/dbf_file.h"
#include "app/storage/shape/mapped_file.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"

#include <cstdio>

namespace {

// A plain write: the program's own writers sync every file, which would make each run slow.
void Put(const std::wstring& devicePath, const std::string& bytes) {
    std::string host;
    files::ToHostPath(devicePath, host);
    if (FILE* file = std::fopen(host.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

bool Setup() {
    char folder[] = "/tmp/veltra-dbf-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr || !files::SetDeviceRoot(folder))
        std::abort();
    SetMappingWindowSize(4096);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    Put(L"\\t.dbf", std::string(reinterpret_cast<const char*>(data), size));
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
