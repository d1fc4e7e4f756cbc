// Reads arbitrary bytes as the "WMM.COF" coefficient file beside the program and computes the
// declination with what was read, at the poles, the date line and the equator: a declination in
// degrees from -180 to 180, so the course it corrects stays a course.
#include "app/receiver/position/magnetic_declination.h"
#include "platform/files/device_folders.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_support::WriteDeviceFile(files::MagneticModelFile(),
                                  std::string_view(reinterpret_cast<const char*>(data), size));
    MagneticDeclination model;
    const double positions[][3] = {{90, 0, 0}, {-90, 180, 10000}, {0, -180, -500}, {46.5, 14.5, 300}};
    for (const auto& p : positions) {
        const double declination = model.Compute(p[0], p[1], p[2]);
        fuzz_support::Check(std::isfinite(declination) && std::fabs(declination) <= 180.0);
    }
    return 0;
}
