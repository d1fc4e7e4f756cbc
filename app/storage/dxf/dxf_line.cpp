/*
 * Keeps a line's points in one vertex array and converts that array to and from a byte record.
 * Appending, reading and measuring all work directly on the array, so nothing is cached that a
 * later change could make stale. Serialize and Deserialize mirror each other: both place vertex k
 * at byte 4 + 24k and pass its coordinates through the same pair of byte helpers, so a layout
 * change must be made in both.
 */
#include "app/storage/dxf/dxf_line.h"

#include <cstring>

namespace {

// Shifting the bits out low byte first fixes the byte order whatever the host's own: 1.0 becomes
// six zero bytes, then F0 and 3F.
void PutDouble(uint8_t* at, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double GetDouble(const uint8_t* at) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void DxfLine::GetExtent(double extent[4]) {
    Guard guard(*this);
    if (vertices_.Count() == 0)
        return;
    const DxfVector3& first = vertices_.Get(0);
    // Starting from a real vertex needs no sentinel limits, and a single point gives a minimum
    // equal to its maximum.
    extent[0] = extent[2] = first.x;
    extent[1] = extent[3] = first.y;
    for (const DxfVector3& v : vertices_) {
        extent[0] = v.x < extent[0] ? v.x : extent[0];
        extent[1] = v.y < extent[1] ? v.y : extent[1];
        extent[2] = v.x > extent[2] ? v.x : extent[2];
        extent[3] = v.y > extent[3] ? v.y : extent[3];
    }
}

int DxfLine::GetPointCount() {
    Guard guard(*this);
    return vertices_.Count();
}

int DxfLine::GetPoint(int index, MapPoint& point) {
    Guard guard(*this);
    const DxfVector3& v = vertices_.Get(index);
    point = {v.x, v.y, v.z};
    return 1;
}

int DxfLine::AddPoint(const MapPoint& point) {
    Guard guard(*this);
    vertices_.Append({point.x, point.y, point.z});
    return vertices_.Count() - 1;
}

// The caller owns the returned array and must release it with delete[]. Two vertices give 52
// bytes, with the second one's y at 12 + 24 = 36; an empty line gives just the 4-byte count.
uint8_t* DxfLine::Serialize(int& size) {
    Guard guard(*this);
    const int count = vertices_.Count();
    size = 4 + 24 * count;
    auto* record = new uint8_t[static_cast<size_t>(size)]();
    for (int i = 0; i < 4; ++i)
        record[i] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
    for (int k = 0; k < count; ++k) {
        const DxfVector3& v = vertices_.Get(k);
        PutDouble(record + 4 + 24 * k, v.x);
        PutDouble(record + 12 + 24 * k, v.y);
        PutDouble(record + 20 + 24 * k, v.z);
    }
    return record;
}

int DxfLine::Deserialize(const uint8_t* record, int size) {
    if (record == nullptr || size < 4)
        return 0;
    const uint32_t count = static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
                           static_cast<uint32_t>(record[2]) << 16 | static_cast<uint32_t>(record[3]) << 24;
    // A damaged record is refused whole rather than read beyond its size.
    if (static_cast<uint64_t>(count) > (static_cast<uint64_t>(size) - 4) / 24)
        return 0;
    // Nothing is touched until the count has passed: 52 bytes allow (52 - 4) / 24 = 2 vertices, so
    // a count of 3 has already been refused.
    Guard guard(*this);
    vertices_.Reset(4);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* at = record + 4 + 24 * static_cast<size_t>(k);
        vertices_.Append({GetDouble(at), GetDouble(at + 8), GetDouble(at + 16)});
    }
    return 1;
}
