// The calibration point list reader on any bytes: every point it makes writes out and reads back
// to the same list.
#include "app/coordsys/calibration_point_list.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CKLGRLoggedReferenceArray points;
    ParseCalibrationPointList(std::string_view(reinterpret_cast<const char*>(data), size), points);
    const std::string written = FormatCalibrationPointList(points);
    CKLGRLoggedReferenceArray again;
    ParseCalibrationPointList(written, again);
    if (again.GetSize() != points.GetSize() || FormatCalibrationPointList(again) != written)
        std::abort();
    return 0;
}
