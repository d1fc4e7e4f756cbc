// A fuzzed MIF/MID pair, opened by the pair and read feature by feature (in order, then backwards
// for the walk over collections), then opened by the layer storage with every feature's values
// and vertices, and rewritten with the first feature's values (its objects carried as they are,
// so the rewritten pair opens with as many features). The input is the .mif, the line "@@MID@@"
// and the .mid.
#include <cpl_error.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/storage/mif/mif_pair.h"
#include "app/storage/mif/mif_storage.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        return true;
    }();
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n@@MID@@\n");
    fuzz_support::WriteDeviceFile(L"f.mif", input.substr(0, split));
    fuzz_support::WriteDeviceFile(L"f.mid",
                                  split == std::string_view::npos ? std::string_view() : input.substr(split + 9));

    int count = 0;
    {
        MifPair pair;
        if (pair.Open("f.mif", "r") == 0) {
            bool homogeneous = true;
            count = pair.CountFeatures(homogeneous);
            for (int id = 1; id <= count && id <= 2000; ++id)
                pair.GetFeatureRef(id);
            for (int id = count < 50 ? count : 50; id >= 1; --id)
                pair.GetFeatureRef(id);
            OGREnvelope extent;
            (void)pair.GetExtent(&extent, TRUE);
        }
    }
    MifStorage storage(L"f.mif");
    if (storage.Open() == 1) {
        fuzz_support::Check(storage.GetFeatureCount() <= count);
        fuzz_support::Check(storage.GetVertexCount() <= MifStorage::kMaxVertices);
        AttributeValues values;
        MifLine line;
        for (int i = 0; i < storage.GetFeatureCount() && i < 2000; ++i) {
            storage.ReadAttributes(i, values, nullptr);
            if (storage.GetLine(i, line) == 1)
                fuzz_support::Check(line.GetPointCount() <= storage.GetVertexCount());
        }
        const int features = storage.GetFeatureCount();
        if (features > 0 && storage.ReadAttributes(0, values, nullptr) == 1 &&
            storage.WriteAttributes(0, values) == 1) {
            MifStorage again(L"f.mif");
            if (again.Open() == 1)
                fuzz_support::Check(again.GetFeatureCount() == features);
        }
    }
    return 0;
}
