// One photo opened for geotagging: its EXIF APP1 segment read into a TIFF block, and the file
// written back with the changed block.
//
// Segments are walked by their lengths from SOI up to SOS or EOI, so marker bytes inside an APP0
// thumbnail or an ICC profile are never taken for markers; the APP1 segment used is the first one
// with the "Exif\0\0" signature (an XMP APP1 before it is passed over and kept).
//
// A photo is never left damaged: the new file is written whole as a temporary beside it, flushed to
// disk and renamed over the photo. On any failure the temporary is removed and the photo is
// byte-identical.
#pragma once

#include "app/map/exif/tiff_block.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace Exif {

class JpegFile {
public:
    explicit JpegFile(const std::wstring& path);
    ~JpegFile();
    JpegFile(const JpegFile&) = delete;
    JpegFile& operator=(const JpegFile&) = delete;

    bool IsOpen() const { return open_ != 0; }
    // True when the file starts with SOI.
    bool IsJpeg();
    // 1 when the file has no EXIF segment or its block was read, 0 when it cannot be read.
    int ReadExif();
    // The block read from the file, or a new block holding only a GPS directory when there was none.
    TiffBlock* GetTiffBlock();
    // Writes the block into the photo; 1 or 0 (the photo then unchanged).
    int Save();

private:
    int NextMarker();
    long FindMarker(int code);
    Resolution ReadJfifResolution();
    int ReadApp1(long position);
    std::string WriteApp1() const;
    int CreateTempFile(const std::string& hostPath, int mode);
    int CopyRange(int to, long offset, long count);
    int WriteWholeFile(int to, long size);

    int open_ = 0;
    std::FILE* file_ = nullptr;
    std::wstring path_;
    std::string hostPath_;
    std::unique_ptr<TiffBlock> block_;
    std::uint32_t storedLength_ = 0;
    // Where the EXIF segment's length word stands: found once by ReadExif, -1 without one, and
    // kNotLookedFor until then; a save that grew the segment moves it to just after SOI.
    static constexpr long kNotLookedFor = -2;
    long app1Position_ = kNotLookedFor;
};

// Writes a WGS 84 position (degrees, metres) and an image direction (degrees, true north) with the
// device clock's UTC date and time into the photo's EXIF GPS directory; 1 when the photo was
// written, 0 with the photo unchanged otherwise.
int GeotagJpegFile(const std::wstring& path, double latitude, double longitude, double altitude, double direction);

// The rationals written for an angle (degrees, minutes, thousandths of seconds, of its absolute
// value rounded to 1e-5 second) and for an altitude or a direction (thousandths).
void AngleToRationals(double degrees, Rational (&dms)[3]);
Rational ThousandthsRational(double value);

} // namespace Exif
