// Tags one photo as the program does, at a fixed device time, so the fixture script can hand the
// result to exiftool and exiv2: exif_geotag_tool PHOTO LATITUDE LONGITUDE ALTITUDE DIRECTION.
// Prints 1 when the photo was written, 0 otherwise.
#include "app/map/exif/jpeg_file.h"
#include "platform/files/device_root.h"
#include "platform/time/device_clock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: exif_geotag_tool PHOTO LATITUDE LONGITUDE ALTITUDE DIRECTION\n");
        return 2;
    }
    const std::filesystem::path photo = std::filesystem::absolute(argv[1]);
    if (!files::SetDeviceRoot(photo.parent_path().string())) {
        return 2;
    }
    devclock::SystemTime taken{2016, 5, 0, 3, 9, 7, 5, 0};
    devclock::SetSystemTime(taken);
    const std::string name = photo.filename().string();
    const int result = Exif::GeotagJpegFile(std::wstring(name.begin(), name.end()), std::atof(argv[2]),
                                            std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]));
    std::printf("%d\n", result);
    return 0;
}
