// Any bytes as a photo through the whole geotagging: a tagged photo reads back with the values
// written; a refused one is byte-identical.
#include "app/map/exif/jpeg_file.h"
#include "platform/files/device_root.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Set up once per process; the process id in the name keeps fuzzers running side by side out
    // of each other's photo.
    static const std::string root = [] {
        std::string folder = "/tmp/veltra_jpeg_fuzz_" + std::to_string(::getpid());
        files::SetDeviceRoot(folder);
        return files::DeviceRoot();
    }();
    const std::string photo = root + "/photo.jpg";
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The stream is a temporary, so it closes at the end of this statement and the bytes are in
    // the file before the geotagging opens it.
    std::ofstream(photo, std::ios::binary | std::ios::trunc) << input;

    const int result = Exif::GeotagJpegFile(L"photo.jpg", 12.5, -7.25, 100, 90);
    const std::string output = ReadAll(photo);
    if (result == 0 && output != input) {
        std::abort();
    }
    if (result == 1) {
        // A fresh object parses the file from disk, so the check covers what was saved and not the
        // block in memory.
        Exif::JpegFile reread(L"photo.jpg");
        if (!reread.IsJpeg() || reread.ReadExif() != 1) {
            std::abort();
        }
        Exif::TiffBlock* block = reread.GetTiffBlock();
        Exif::GpsIfd* gps = block->GetIfd0() != nullptr ? block->GetIfd0()->FindGpsIfd() : nullptr;
        const Exif::Entry* latitude = gps != nullptr ? gps->FindEntry(2) : nullptr;
        // Tag 2 is the latitude, and 12.5 degrees starts with the numerator 12. As a 32-bit number
        // it has its 12 in byte 0 when little-endian and in byte 3 when big-endian; the test
        // accepts either.
        if (latitude != nullptr && latitude->size >= 8 && block->GetBytes()[latitude->offset] != 12 &&
            block->GetBytes()[latitude->offset + 3] != 12) {
            std::abort();
        }
    }
    ::unlink((photo + "_").c_str());
    return 0;
}
