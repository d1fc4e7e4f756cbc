// A ".shp"/".shx" pair from the fuzzer's bytes (a 4-byte little-endian length of the ".shp", the
// ".shp", then the ".shx"), opened as a shapefile layer with an empty table; every record is read
// through GetPoint and GetLine, with a small view window so that the view moves.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/storage/shape/dbf_file.h"
#include "app/storage/shape/mapped_file.h"
#include "app/storage/shape/shape_storage.h"
#include "tests/support/fuzz_device_root.h"

namespace {

bool Setup() {
    fuzz_support::DeviceRoot();
    SetMappingWindowSize(4096);
    CDbfFile(L"\\f.dbf").Create(0);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size < 4)
        return 0;
    const size_t split = std::min<size_t>(size - 4, data[0] | data[1] << 8 | data[2] << 16 | size_t(data[3]) << 24);
    const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
    fuzz_support::WriteDeviceFile(L"\\f.shp", bytes.substr(0, split));
    fuzz_support::WriteDeviceFile(L"\\f.shx", bytes.substr(split));
    ShapeStorage storage(L"\\f.shp");
    if (!storage.Open())
        return 0;
    double extent[4];
    storage.GetExtent(extent);
    std::unique_ptr<Line> line = storage.NewLine();
    ShapeLine<CPolyLine> plain(kGeometryLine, 0);
    ShapeLine3D<CPolyLineZ> z(kGeometryLine, 1);
    const int count = storage.GetFeatureCount();
    for (int i = 0; i < count && i < 100000; ++i) {
        MapPoint point;
        storage.GetPoint(i, point);
        for (Line* target : {line.get(), static_cast<Line*>(&plain), static_cast<Line*>(&z)}) {
            if (target == nullptr || !storage.GetLine(i, *target))
                continue;
            Line::Guard guard(*target);
            for (int part = 0; part < target->GetPartCount(); ++part) {
                int first = 0, end = 0;
                target->GetPartRange(part, first, end);
                for (int v = first; v < end; ++v)
                    target->GetPoint(v, point);
            }
            int length = 0;
            delete[] target->Serialize(length);
        }
    }
    return 0;
}
