// LoadCalibration on arbitrary bytes: it never reads past the end, succeeds exactly when the binary
// part is whole, a failed load changes no channel, and a loaded file saves back to the same 864 bytes.
#include "app/devices/sensor_calib_base.h"
#include "tests/support/fuzz_check.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input lives in a buffer of exactly its size, so a read past the end is caught.
    std::vector<unsigned char> input(data, data + size);
    C_SensorCalibBase calib;
    calib.compass->range[0] = 123.0;
    calib.accel->rotation(2, 1) = -4.0;
    const std::string before = calib.CalibrationBytes();
    const int loaded = calib.LoadCalibrationBytes(input.data(), input.size());
    fuzz_support::Check(loaded == (size >= static_cast<size_t>(C_SensorCalibBase::kBinaryBytes) ? 1 : 0));
    const std::string after = calib.CalibrationBytes();
    if (!loaded) {
        fuzz_support::Check(after == before);
        fuzz_support::Check(calib.noCalibrationFile == 1);
        return 0;
    }
    fuzz_support::Check(calib.noCalibrationFile == 0);
    fuzz_support::Check(after.size() >= 864 && std::memcmp(after.data(), input.data(), 864) == 0);
    return 0;
}
