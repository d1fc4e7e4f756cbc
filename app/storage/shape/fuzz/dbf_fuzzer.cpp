// A dBASE table from the fuzzer's bytes, opened read-only (mapped) and for writing (plain reads);
// every field of every record is read by every getter. The two read paths must agree on every
// value, and a text view must say what the text getter says.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

void Put(std::wstring& out, const std::wstring& text) {
    out += text;
    out += L'\x1f';
}

template <typename T> void PutBits(std::wstring& out, T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T)); // bitwise, so a NaN equals itself
    for (unsigned char b : bytes)
        out += static_cast<wchar_t>(b);
}

// Everything the table answers, in one string; empty when it does not open.
std::wstring ReadAll(bool readOnly) {
    CDbfFile table(L"\\t.dbf");
    if (!table.Open(readOnly, false, 0))
        return {};
    std::wstring all = L"open";
    const int records = std::min(table.GetRecordCount(), 5000);
    PutBits(all, table.GetRecordCount());
    for (int k = 0; k < table.GetFieldCount(); ++k) {
        Put(all, table.GetFieldName(k));
        PutBits(all, table.GetFieldType(k));
        PutBits(all, table.GetFieldWidth(k));
        PutBits(all, table.GetFieldDecimals(k));
    }
    for (int i = 0; i < records; ++i) {
        if (!table.SelectRecord(i)) {
            Put(all, L"unselected");
            break;
        }
        PutBits(all, table.IsRecordDeleted(i));
        for (int k = 0; k < table.GetFieldCount(); ++k) {
            const std::wstring text = table.GetText(k), trimmed = table.GetTrimmedText(k);
            if (table.GetTextView(k, false) != text || table.GetTextView(k, true) != trimmed)
                std::abort();
            Put(all, text);
            Put(all, trimmed);
            PutBits(all, table.GetDouble(k));
            PutBits(all, table.GetInt(k));
            PutBits(all, table.GetLogical(k));
            Put(all, table.GetDateText(k));
        }
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    fuzz_support::WriteDeviceFile(L"\\t.dbf", std::string(reinterpret_cast<const char*>(data), size));
    const std::wstring mapped = ReadAll(true);
    const std::wstring plain = ReadAll(false);
    if (!mapped.empty() && !plain.empty() && mapped != plain)
        std::abort();
    return 0;
}
