/*
 * Converts one shapefile polyline or polygon record between its little-endian bytes and arrays of
 * points, part starts and optional heights or measures. Parse checks the type, the counts, the
 * size and then each part start, and any refusal goes through Clear, so no half-read record
 * remains. Write goes the other way and calls ComputeExtent first, so the stored box follows the
 * current points. The arrays may be longer than the record they hold, so loops must run to
 * partCount and pointCount, not to size().
 */
#include "app/storage/shape/poly_line.h"

#include <algorithm>

#include "app/storage/shape/shape_bytes.h"

using namespace shape_bytes;

// Swapping with empty vectors gives the memory back, which clear() would not do. The box and
// ranges are left inverted, so the first point compared replaces both ends.
void CPolyLine::Clear() {
    std::vector<double>().swap(xy);
    std::vector<double>().swap(z);
    std::vector<double>().swap(m);
    std::vector<int32_t>().swap(parts);
    partCount = pointCount = 0;
    valid = false;
    box[0] = box[1] = DBL_MAX;
    box[2] = box[3] = -DBL_MAX;
    zMin = mMin = DBL_MAX;
    zMax = mMax = -DBL_MAX;
}

// With 1 part and 2 points, a plain record takes 44 + 4 + 32 = 80 bytes and a Z or M record 60 + 4
// + 48 = 112.
int64_t CPolyLine::GetContentLength() const {
    if (variant_ == kPlain)
        return 44 + 4 * int64_t(partCount) + 16 * int64_t(pointCount);
    return 60 + 4 * int64_t(partCount) + 24 * int64_t(pointCount);
}

// Arrays grow and never shrink here, so an object reused for many records stops allocating once it
// has met the largest.
void CPolyLine::Reserve(int partsWanted, int points) {
    if (parts.size() < static_cast<size_t>(partsWanted))
        parts.resize(static_cast<size_t>(partsWanted));
    if (xy.size() < 2 * static_cast<size_t>(points))
        xy.resize(2 * static_cast<size_t>(points));
    if (variant_ == kZ && z.size() < static_cast<size_t>(points))
        z.resize(static_cast<size_t>(points));
    if (variant_ == kM && m.size() < static_cast<size_t>(points))
        m.resize(static_cast<size_t>(points));
}

bool CPolyLine::Accepts(int type) const {
    switch (variant_) {
    case kPlain:
        return type == 3 || type == 5 || type == 23 || type == 25;
    case kZ:
        return type == 13 || type == 15;
    // An M object takes just the type it is set to: 23 by default, so shapeType must be 25 before
    // a measured polygon is parsed.
    case kM:
        return type == shapeType;
    }
    return false;
}

int CPolyLine::Parse(const uint8_t* buffer, int64_t size) {
    const auto fail = [this] {
        Clear();
        return 0;
    };
    // The size test comes before any read, since the fixed part with both counts fills the first
    // 44 bytes.
    if (buffer == nullptr || size < 44 || !Accepts(static_cast<int>(GetLE32(buffer))))
        return fail();
    // Going through int32_t keeps the sign: a stored 0xFFFFFFFF becomes -1 and is refused below.
    const int64_t p = static_cast<int32_t>(GetLE32(buffer + 36));
    const int64_t n = static_cast<int32_t>(GetLE32(buffer + 40));
    if (p < 0 || n < 0)
        return fail();
    const int64_t needed = variant_ == kZ ? 60 + 4 * p + 24 * n : 44 + 4 * p + 16 * n;
    if (size < needed)
        return fail();
    for (int k = 0; k < 4; ++k)
        box[k] = GetLEDouble(buffer + 4 + 8 * k);
    valid = true;
    Reserve(static_cast<int>(p + 1), static_cast<int>(n));
    const uint8_t* at = buffer + 44;
    for (int64_t k = 0; k < p; ++k) {
        const int32_t start = static_cast<int32_t>(GetLE32(at + 4 * k));
        // With 5 points, starts 0, 3 pass, while 0, 0 and 0, 5 are refused. A record without
        // points can have no parts.
        if (start < 0 || start >= n || (k > 0 && start <= parts[static_cast<size_t>(k - 1)]))
            return fail();
        parts[static_cast<size_t>(k)] = start;
    }
    at += 4 * p;
    GetLEDoubles(xy.data(), at, static_cast<size_t>(2 * n));
    at += 16 * n;
    partCount = static_cast<int>(p);
    pointCount = static_cast<int>(n);
    if (variant_ == kZ) {
        zMin = GetLEDouble(at);
        zMax = GetLEDouble(at + 8);
        GetLEDoubles(z.data(), at + 16, static_cast<size_t>(n));
    } else if (variant_ == kM && size - (44 + 4 * p + 16 * n) >= (n + 2) * 8) {
        // The measure part counts as present only when whole: for 2 points, 32 more bytes, two for
        // the range and two for the values, 8 bytes each.
        mMin = GetLEDouble(at);
        mMax = GetLEDouble(at + 8);
        GetLEDoubles(m.data(), at + 16, static_cast<size_t>(n));
    } else if (variant_ == kM) {
        // No measure part: the measures read as 0, not as those of a record parsed before.
        std::fill(m.begin(), m.begin() + n, 0.0);
    }
    return 1;
}

// Without points the box and ranges stay inverted. A NaN coordinate fails every comparison and so
// leaves them untouched.
void CPolyLine::ComputeExtent() {
    box[0] = box[1] = DBL_MAX;
    box[2] = box[3] = -DBL_MAX;
    zMin = mMin = DBL_MAX;
    zMax = mMax = -DBL_MAX;
    for (int k = 0; k < pointCount; ++k) {
        const double x = xy[2 * static_cast<size_t>(k)];
        const double y = xy[2 * static_cast<size_t>(k) + 1];
        if (x < box[0])
            box[0] = x;
        if (y < box[1])
            box[1] = y;
        if (x > box[2])
            box[2] = x;
        if (y > box[3])
            box[3] = y;
        if (variant_ == kZ) {
            const double h = z[static_cast<size_t>(k)];
            if (h < zMin)
                zMin = h;
            if (h > zMax)
                zMax = h;
        } else if (variant_ == kM) {
            const double v = m[static_cast<size_t>(k)];
            if (v < mMin)
                mMin = v;
            if (v > mMax)
                mMax = v;
        }
    }
}

// The caller's buffer must hold GetContentLength() bytes, as no room is checked here.
int CPolyLine::Write(uint8_t* buffer, int64_t& size) {
    ComputeExtent();
    PutLE32(buffer, static_cast<uint32_t>(shapeType));
    for (int k = 0; k < 4; ++k)
        PutLEDouble(buffer + 4 + 8 * k, box[k]);
    PutLE32(buffer + 36, static_cast<uint32_t>(partCount));
    PutLE32(buffer + 40, static_cast<uint32_t>(pointCount));
    uint8_t* at = buffer + 44;
    for (int k = 0; k < partCount; ++k, at += 4)
        PutLE32(at, static_cast<uint32_t>(parts[static_cast<size_t>(k)]));
    for (int k = 0; k < 2 * pointCount; ++k, at += 8)
        PutLEDouble(at, xy[static_cast<size_t>(k)]);
    if (variant_ != kPlain) {
        const std::vector<double>& values = variant_ == kZ ? z : m;
        PutLEDouble(at, variant_ == kZ ? zMin : mMin);
        PutLEDouble(at + 8, variant_ == kZ ? zMax : mMax);
        at += 16;
        for (int k = 0; k < pointCount; ++k, at += 8)
            PutLEDouble(at, values[static_cast<size_t>(k)]);
    }
    size = at - buffer;
    return 1;
}
