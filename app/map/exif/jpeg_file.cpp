/*
 * Puts GPS data into a JPEG's EXIF block by writing a complete new file beside the photo and
 * renaming it over the old one, so a failure before the rename leaves the photo as it was.
 * GeotagJpegFile drives the steps: ReadExif finds and parses the APP1 segment, GetTiffBlock hands
 * out that block or a new one, the GPS setters edit it in memory, and Save writes it.
 * app1Position_ and storedLength_ describe the segment on disk and decide where the new one goes.
 * ReadExif has to run before GetTiffBlock if the photo's own EXIF data is to survive.
 */
#include "app/map/exif/jpeg_file.h"

#include "platform/files/device_root.h"
#include "platform/files/posix_io.h"
#include "platform/time/device_clock.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Exif {

namespace {

constexpr int kApp0 = 0xE0;
constexpr int kApp1 = 0xE1;
constexpr int kEoi = 0xD9;
constexpr int kSos = 0xDA;
constexpr unsigned char kSignature[6] = {'E', 'x', 'i', 'f', 0, 0};

// Markers that stand alone, without a length: TEM and the restart markers.
bool IsStandaloneMarker(int code) {
    return code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

bool ReadBigEndian16(std::FILE* file, long& value) {
    unsigned char bytes[2];
    if (std::fread(bytes, 1, 2, file) != 2) {
        return false;
    }
    value = bytes[0] << 8 | bytes[1];
    return true;
}

} // namespace

JpegFile::JpegFile(const std::wstring& path) : path_(path) {
    if (files::ToHostPath(path, hostPath_)) {
        // This mode neither creates nor empties a file, and it fails on a photo that may not be
        // written.
        file_ = std::fopen(hostPath_.c_str(), "rb+");
    }
    open_ = file_ != nullptr ? 1 : 0;
}

JpegFile::~JpegFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// Success leaves the file position at 2, just after SOI, where FindMarker starts to walk.
bool JpegFile::IsJpeg() {
    unsigned char soi[2];
    return IsOpen() && std::fseek(file_, 0, SEEK_SET) == 0 && std::fread(soi, 1, 2, file_) == 2 && soi[0] == 0xFF &&
           soi[1] == 0xD8;
}

// The code of the marker at the current position, after any fill bytes; -1 at the end of the file
// or where no marker stands (the segment lengths led astray).
int JpegFile::NextMarker() {
    int byte = std::fgetc(file_);
    if (byte != 0xFF) {
        return -1;
    }
    while ((byte = std::fgetc(file_)) == 0xFF) {
    }
    // FF FF E1 yields E1. FF followed by 00 is a data byte of the scan, not a marker.
    return byte == EOF || byte == 0 ? -1 : byte;
}

// The position just after the sought marker's code (the first byte of its segment length), or -1.
// For APP1 only a segment with the EXIF signature counts.
long JpegFile::FindMarker(int code) {
    if (!IsJpeg()) {
        return -1;
    }
    for (;;) {
        const int marker = NextMarker();
        // After SOS comes compressed image data without segment lengths, so the walk cannot go on.
        if (marker < 0 || marker == kEoi || marker == kSos) {
            return -1;
        }
        if (IsStandaloneMarker(marker)) {
            continue;
        }
        const long position = std::ftell(file_);
        long length = 0;
        // The length counts its own two bytes, so anything below 2 is malformed.
        if (!ReadBigEndian16(file_, length) || length < 2) {
            return -1;
        }
        if (marker == code) {
            unsigned char signature[6];
            // Eight is the length word plus the six signature bytes.
            const bool exif =
                length >= 8 && std::fread(signature, 1, 6, file_) == 6 && std::memcmp(signature, kSignature, 6) == 0;
            if (code != kApp1 || exif) {
                return position;
            }
        }
        // Seeking from `position` makes the signature read above harmless: position 4 and length
        // 16 lead to the next marker at 20.
        if (std::fseek(file_, position + length, SEEK_SET) != 0) {
            return -1;
        }
    }
}

int JpegFile::ReadApp1(long position) {
    unsigned char head[8];
    if (std::fseek(file_, position, SEEK_SET) != 0 || std::fread(head, 1, 8, file_) != 8) {
        std::fputs("Oops! We can't read enough\n", stdout);
        return 0;
    }
    const std::uint32_t segmentLength = std::uint32_t(head[0] << 8 | head[1]);
    if (segmentLength < 8) {
        return 0;
    }
    // The length word and the signature are taken off: a segment length of 100 leaves 92 bytes of
    // TIFF data.
    const std::uint32_t tiffLength = segmentLength - 8;
    std::vector<std::uint8_t> bytes(tiffLength);
    if (std::fread(bytes.data(), 1, tiffLength, file_) != tiffLength) {
        std::fputs("Oops! We can't read enough\n", stdout);
        return 0;
    }
    block_ = std::make_unique<TiffBlock>(bytes.data(), tiffLength);
    storedLength_ = tiffLength;
    return block_->IsSound() ? 1 : 0;
}

int JpegFile::ReadExif() {
    if (!IsOpen()) {
        return 0;
    }
    app1Position_ = FindMarker(kApp1);
    // A photo without an EXIF segment counts as read, so that GetTiffBlock can make a block for
    // it; 0 is left for a file that is not open or a segment that is cut short or unsound.
    return app1Position_ < 0 ? 1 : ReadApp1(app1Position_);
}

// The resolution of the JFIF header: its unit (0 none, 1 inches, 2 centimetres) and densities.
Resolution JpegFile::ReadJfifResolution() {
    Resolution resolution;
    const long position = FindMarker(kApp0);
    unsigned char head[14];
    // Bytes 0 and 1 are the length and 2 to 6 the name with its terminator, which the five
    // compared bytes include; byte 9 is the unit, followed by the two densities, high byte first.
    if (position < 0 || std::fseek(file_, position, SEEK_SET) != 0 || std::fread(head, 1, 14, file_) != 14 ||
        std::memcmp(head + 2, "JFIF", 5) != 0)
        return resolution;
    const std::uint32_t x = std::uint32_t(head[10] << 8 | head[11]);
    const std::uint32_t y = std::uint32_t(head[12] << 8 | head[13]);
    // EXIF numbers the same units 1, 2 and 3, hence the added one. A zero density or an unknown
    // unit keeps the default resolution.
    if (head[9] <= 2 && x != 0 && y != 0)
        resolution = {{x, 1}, {y, 1}, static_cast<std::uint16_t>(head[9] + 1)};
    return resolution;
}

TiffBlock* JpegFile::GetTiffBlock() {
    if (block_ == nullptr) {
        // storedLength_ stays as it is, because this block is not on disk yet.
        const std::vector<std::uint8_t> bytes = MakeGpsOnlyBlock(IsOpen() ? ReadJfifResolution() : Resolution{});
        block_ = std::make_unique<TiffBlock>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    return block_.get();
}

// The APP1 segment after its marker: the length word, the signature and the block.
std::string JpegFile::WriteApp1() const {
    // A block of 300 bytes gives 308, stored as 01 34. The word has 16 bits, which leaves room for
    // a block of at most 65527 bytes.
    const std::uint32_t segmentLength = block_->GetLength() + 8;
    std::string body;
    body.push_back(static_cast<char>(segmentLength >> 8));
    body.push_back(static_cast<char>(segmentLength & 0xFF));
    body.append(reinterpret_cast<const char*>(kSignature), 6);
    body.append(reinterpret_cast<const char*>(block_->GetBytes()), block_->GetLength());
    return body;
}

int JpegFile::CreateTempFile(const std::string& hostPath, int mode) {
    // O_EXCL makes the call fail if the name has been taken since Save looked, so no other file is
    // overwritten.
    return ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

// Copies from the photo to the descriptor in pieces. An empty range succeeds, as does a photo that
// ends before `count` bytes; a seek, read or write error gives 0.
int JpegFile::CopyRange(int to, long offset, long count) {
    if (count <= 0) {
        return 1;
    }
    if (std::fseek(file_, offset, SEEK_SET) != 0) {
        return 0;
    }
    char piece[65536];
    while (count > 0) {
        const std::size_t read = std::fread(piece, 1, std::min<long>(count, sizeof piece), file_);
        if (read == 0) {
            return std::ferror(file_) ? 0 : 1;
        }
        if (!files::WriteAll(to, piece, read)) {
            return 0;
        }
        count -= static_cast<long>(read);
    }
    return 1;
}

// The new photo into the temporary: SOI, the new APP1 segment, the segments that stood before the
// old one, and everything after it. A block of unchanged length takes the old segment's place.
int JpegFile::WriteWholeFile(int to, long size) {
    const std::string body = WriteApp1();
    // Save may be called without ReadExif; the old segment must still be found, or it would stay
    // beside the new one.
    if (app1Position_ == kNotLookedFor) {
        app1Position_ = FindMarker(kApp1);
    }
    const long position = app1Position_;
    long oldEnd = 2;
    if (position >= 0) {
        long segmentLength = 0;
        if (std::fseek(file_, position, SEEK_SET) != 0 || !ReadBigEndian16(file_, segmentLength)) {
            return 0;
        }
        // The length counts from `position`: with position 4 and length 108 the rest of the photo
        // starts at 112.
        oldEnd = position + segmentLength;
    }
    if (block_->GetLength() == storedLength_) {
        // The first copy ends just before the old length word, so it already carries the APP1
        // marker and only the body follows.
        return position >= 0 && CopyRange(to, 0, position) && files::WriteAll(to, body.data(), body.size()) &&
                       CopyRange(to, oldEnd, size - oldEnd)
                   ? 1
                   : 0;
    }
    static const char start[4] = {'\xFF', '\xD8', '\xFF', '\xE1'};
    if (!files::WriteAll(to, start, 4) || !files::WriteAll(to, body.data(), body.size())) {
        return 0;
    }
    if (position >= 0) {
        // Four bytes are left out: SOI, already written, and the old segment's marker. With
        // position 24, bytes 2 to 21 are copied.
        return CopyRange(to, 2, position - 4) && CopyRange(to, oldEnd, size - oldEnd) ? 1 : 0;
    }
    return CopyRange(to, 2, size - 2);
}

int JpegFile::Save() {
    if (!IsOpen() || block_ == nullptr) {
        return 0;
    }
    struct stat info {};
    if (::fstat(::fileno(file_), &info) != 0) {
        return 0;
    }
    std::string tempPath = hostPath_ + "_";
    struct stat existing {};
    // lstat does not follow links, so even a dangling link counts as a taken name.
    while (::lstat(tempPath.c_str(), &existing) == 0) {
        tempPath += "_";
    }
    const int temp = CreateTempFile(tempPath, static_cast<int>(info.st_mode & 07777));
    if (temp < 0) {
        return 0;
    }
    // The data is forced to disk before the rename, so that a crash cannot leave the photo's name
    // on a half-written file.
    const bool written = WriteWholeFile(temp, static_cast<long>(info.st_size)) == 1 && ::fsync(temp) == 0;
    // Closed whether or not the writing worked, and checked, since a write error may only show
    // here.
    const bool closed = ::close(temp) == 0;
    if (!written || !closed || std::rename(tempPath.c_str(), hostPath_.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return 0;
    }
    // The open stream still refers to the replaced file; later reads need the new one.
    std::fclose(file_);
    file_ = std::fopen(hostPath_.c_str(), "rb+");
    open_ = file_ != nullptr ? 1 : 0;
    // Two bytes of SOI and two of marker put the length word at 4. With an unchanged length the
    // segment kept its place.
    if (block_->GetLength() != storedLength_) {
        app1Position_ = 4; // the new segment follows SOI
    }
    storedLength_ = block_->GetLength();
    return 1;
}

void AngleToRationals(double degrees, Rational (&dms)[3]) {
    // Rounds to hundred-thousandths of a second, 360000000 to the degree, before splitting, so
    // that a value a hair below a full minute does not lose it. 12.505 degrees is 45018 seconds
    // and becomes 12/1, 30/1 and 18000/1000. The sign is dropped; the N/S or E/W reference carries
    // it.
    const double seconds = std::floor(std::fabs(degrees) * 360000000.0 + 0.5) * 0.00001;
    const double withinDegree = std::fmod(seconds, 3600.0);
    dms[0] = {static_cast<std::uint32_t>(seconds * (1.0 / 3600.0)), 1};
    dms[1] = {static_cast<std::uint32_t>(withinDegree * (1.0 / 60.0)), 1};
    dms[2] = {static_cast<std::uint32_t>(std::fmod(withinDegree, 60.0) * 1000.0), 1000};
}

Rational ThousandthsRational(double value) {
    // Rounds to the nearest thousandth: 1.2346 becomes 1235/1000. The value must not be negative,
    // and its thousandths must fit 32 bits.
    return {static_cast<std::uint32_t>(value * 1000.0 + 0.5), 1000};
}

namespace {

// Values the rationals can hold: a position on the earth, an altitude and a direction whose
// thousandths fit 32 bits. Anything else (no number, out of range) would convert undefined.
bool IsTaggablePosition(double latitude, double longitude, double altitude) {
    // The altitude limit times 1000 is 4294967000, just under 2 to the power 32.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::isfinite(altitude) &&
           std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0 && std::fabs(altitude) < 4294967.0;
}

} // namespace

int GeotagJpegFile(const std::wstring& path, double latitude, double longitude, double altitude, double direction) {
    if (!IsTaggablePosition(latitude, longitude, altitude)) {
        return 0;
    }
    JpegFile photo(path);
    if (!photo.IsOpen() || !photo.IsJpeg() || photo.ReadExif() == 0) {
        return 0;
    }
    TiffBlock* block = photo.GetTiffBlock();
    if (block->GetIfd0() == nullptr) {
        return 0;
    }
    // An existing GPS directory is kept and its values are set anew; one is inserted only where
    // none exists.
    if (block->GetIfd0()->FindGpsIfd() == nullptr && !block->AddGpsIfd(kGpsIfdTag)) {
        return 0;
    }
    GpsIfd* gps = block->GetIfd0()->FindGpsIfd();
    if (gps == nullptr) {
        return 0;
    }
    Rational dms[3];
    gps->SetMapDatum();
    gps->SetLatitudeRef(latitude < 0 ? "S" : "N");
    gps->SetLongitudeRef(longitude < 0 ? "W" : "E");
    AngleToRationals(latitude, dms);
    gps->SetLatitude(dms);
    AngleToRationals(longitude, dms);
    gps->SetLongitude(dms);
    gps->SetAltitudeRef(altitude >= 0 ? 0 : 1);
    gps->SetAltitude(ThousandthsRational(std::fabs(altitude)));
    gps->SetImgDirectionRef("T");
    // Written as a negation so that a NaN direction is refused too. The values set so far exist
    // only in memory, so returning here leaves the photo untouched.
    if (!(direction >= 0 && direction <= 359.99)) {
        return 0;
    }
    gps->SetImgDirection(ThousandthsRational(direction));
    const devclock::SystemTime now = devclock::GetSystemTime();
    const Rational time[3] = {{now.hour, 1}, {now.minute, 1}, {now.second, 1}};
    gps->SetTimeStamp(time);
    char date[32];
    // EXIF dates have colons between their parts, as in 2016:05:03.
    std::snprintf(date, sizeof date, "%04u:%02u:%02u", unsigned(now.year), unsigned(now.month), unsigned(now.day));
    gps->SetDateStamp(date);
    return photo.Save();
}

} // namespace Exif
