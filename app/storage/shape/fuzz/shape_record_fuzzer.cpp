// A ".shp"/".shx" pair from the fuzzer's bytes (a 4-byte little-endian length of the ".shp", the
// ".shp", then the ".shx"), opened as a shapefile layer with an empty table; every record is read
// through GetPoint and GetLine, with a small view window so that the view moves. Every part's range
// lies within the line's points, and a line read back from its serialized record has the same
// points.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/storage/shape/dbf_file.h"
#include "app/storage/shape/mapped_file.h"
#include "app/storage/shape/shape_storage.h"
#include "tests/support/fuzz_device_root.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool SamePoint(const MapPoint& a, const MapPoint& b) {
    return std::memcmp(&a, &b, sizeof(MapPoint)) == 0; // bitwise, so a NaN equals itself
}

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
            const int points = target->GetPointCount();
            for (int part = 0; part < target->GetPartCount(); ++part) {
                int first = 0, end = 0;
                target->GetPartRange(part, first, end);
                Require(0 <= first && first <= end && end <= points);
                for (int v = first; v < end; ++v)
                    target->GetPoint(v, point);
            }
            int length = 0;
            uint8_t* record = target->Serialize(length);
            if (record != nullptr) {
                std::unique_ptr<Line> back;
                if (target == line.get())
                    back = storage.NewLine();
                else if (target == &plain)
                    back = std::make_unique<ShapeLine<CPolyLine>>(kGeometryLine, 0);
                else
                    back = std::make_unique<ShapeLine3D<CPolyLineZ>>(kGeometryLine, 1);
                if (back && back->Deserialize(record, length)) {
                    Line::Guard backGuard(*back);
                    Require(back->GetPointCount() == points);
                    for (int v = 0; v < points; ++v) {
                        MapPoint a, b;
                        target->GetPoint(v, a);
                        back->GetPoint(v, b);
                        Require(SamePoint(a, b));
                    }
                }
            }
            delete[] record;
        }
    }
    return 0;
}
