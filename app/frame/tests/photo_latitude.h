// The latitude a photo's EXIF GPS directory holds, as the program's own reader sees it.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "app/map/exif/exif_bytes.h"
#include "app/map/exif/jpeg_file.h"

namespace frame_testing {

// The latitude a photo's GPS directory holds, or NaN.
inline double PhotoLatitude(const std::wstring& photo) {
    Exif::JpegFile file(photo);
    if (!file.IsJpeg() || file.ReadExif() != 1) {
        return NAN;
    }
    Exif::TiffBlock* block = file.GetTiffBlock();
    Exif::GpsIfd* gps = block->GetIfd0() != nullptr ? block->GetIfd0()->FindGpsIfd() : nullptr;
    const Exif::Entry* latitude = gps != nullptr ? gps->FindEntry(2) : nullptr;
    if (latitude == nullptr) {
        return NAN;
    }
    const std::uint8_t* p = block->GetBytes() + latitude->offset;
    auto value = [&](int k) { return double(Exif::ReadU32(p + 8 * k, false)) / Exif::ReadU32(p + 8 * k + 4, false); };
    return value(0) + value(1) / 60 + value(2) / 3600;
}

} // namespace frame_testing
