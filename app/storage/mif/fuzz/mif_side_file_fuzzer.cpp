// A fuzzed side file of a created MIF layer: the storage opens it, answers for its fields, and
// writes the pair's header from it with a first point.
#include <cpl_error.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/storage/mif/mif_storage.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        return true;
    }();
    (void)quiet;
    fuzz_support::WriteDeviceFile(L"s.geomif", std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz_support::WriteDeviceFile(L"s.mif", "");
    fuzz_support::WriteDeviceFile(L"s.mid", "");
    MifStorage storage(L"s.mif");
    fuzz_support::Check(storage.Open() == 1);
    fuzz_support::Check(storage.GetFeatureCount() == 0);
    fuzz_support::Check(size < 8 || static_cast<size_t>(storage.GetFieldCount()) <= (size - 8) / 520);
    wchar_t name[260];
    AttributeValues values{};
    for (int k = 0; k < storage.GetFieldCount() && k < kAttributeSlots; ++k) {
        storage.GetFieldName(k, name, 260);
        storage.GetFieldType(k);
        double minimum = 0, maximum = 0;
        storage.GetFieldRange(k, minimum, maximum);
        values[k].number = 1.5;
    }
    if (storage.AddPoint(MapPoint{1, 2, 0}, values, nullptr) == 1) {
        fuzz_support::Check(storage.GetFeatureCount() == 1);
        storage.ReadAttributes(0, values, nullptr);
    }
    return 0;
}
