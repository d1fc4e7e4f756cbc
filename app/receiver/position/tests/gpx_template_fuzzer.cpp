// Reads arbitrary bytes as the GPX template "gpx.txt" (a file anyone can edit) and as a track file
// to continue. A point format the check lets through must format the nine values without reading
// other arguments, one it refuses is refused with its reason; a track is written, continued and
// refused without harm.
#include "app/receiver/position/gpx_writer.h"
#include "platform/files/device_folders.h"
#include "platform/text/format.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string problem;
    if (CheckGpxPointFormat(bytes, problem))
        text::Format(bytes.c_str(), 46.5, 14.5, 300.25, 2026, 12, 17, 2, 30, 59);
    else
        fuzz_support::Check(!problem.empty());

    fuzz_support::WriteDeviceFile(files::GpxTemplateFile(), bytes);
    const wchar_t* track = L"\\My Documents\\track.gpx";
    std::remove(fuzz_support::WriteDeviceFile(track, "").c_str());
    GpsData point;
    point.latitude = -33.9;
    point.longitude = 151.2;
    point.altitude = 42;
    point.year = 2026;
    point.month = 12;
    point.day = 17;
    for (int round = 0; round < 2; ++round) { // a new track, then the same one continued
        GpxWriter writer(track);
        writer.AddPoint(&point);
        writer.AddPoint(&point);
        writer.Error();
    }
    // A track file of any content to continue.
    fuzz_support::WriteDeviceFile(track, bytes);
    GpxWriter writer(track);
    writer.AddPoint(&point);
    return 0;
}
