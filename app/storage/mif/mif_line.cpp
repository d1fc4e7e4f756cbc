/*
 * Keeps a line's vertices as one flat array of doubles, x at 2i and y at 2i + 1, together with an
 * extent that adding or loading points can only widen and that Assign replaces. The public calls
 * here that touch this state take the line's Guard, so a reader sees whole points while another
 * thread adds them.
 */
#include "app/storage/mif/mif_line.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>
#include <string>

#include "platform/files/file_modes.h"

namespace {

void PutDouble(std::string& bytes, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes += static_cast<char>(bits >> (8 * i));
}

// Each byte goes through uint8_t first: where char is signed, 0xF0 would otherwise extend its sign
// over the higher bits.
double GetDouble(const char* bytes) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// The four tests are independent because the extent starts inverted: a first point (3, 5) has to
// become both the minimum and the maximum.
void MifLine::Widen(double x, double y) {
    if (x < extent_[0])
        extent_[0] = x;
    if (y < extent_[1])
        extent_[1] = y;
    if (x > extent_[2])
        extent_[2] = x;
    if (y > extent_[3])
        extent_[3] = y;
}

void MifLine::GetExtent(double extent[4]) {
    Guard guard(*this);
    std::memcpy(extent, extent_, sizeof extent_);
}

int MifLine::GetPointCount() {
    Guard guard(*this);
    return static_cast<int>(vertices_.size() / 2);
}

int MifLine::GetPoint(int index, MapPoint& point) {
    Guard guard(*this);
    if (index < 0 || static_cast<size_t>(index) >= vertices_.size() / 2)
        return 0;
    point.x = vertices_[2 * static_cast<size_t>(index)];
    point.y = vertices_[2 * static_cast<size_t>(index) + 1];
    point.z = 0;
    return 1;
}

int MifLine::AddPoint(const MapPoint& point) {
    Guard guard(*this);
    try {
        // Grown geometrically ahead of the two pushes, so that a failure leaves both halves out.
        if (vertices_.size() + 2 > vertices_.capacity())
            vertices_.reserve(std::max<size_t>(64, 2 * vertices_.capacity()));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    vertices_.push_back(point.x);
    vertices_.push_back(point.y);
    Widen(point.x, point.y);
    return static_cast<int>(vertices_.size() / 2) - 1;
}

uint8_t* MifLine::Serialize(int& size) {
    size = 0;
    return nullptr;
}

int MifLine::Deserialize(const uint8_t* record, int size) {
    (void)record;
    (void)size;
    return 0;
}

int MifLine::SaveRecoveryLog(const std::wstring& path) {
    std::string bytes;
    {
        // Only the copy is made under the lock; the slower file write below runs after it is
        // released, so it does not hold up AddPoint.
        Guard guard(*this);
        bytes.reserve(vertices_.size() * 8);
        for (const double value : vertices_)
            PutDouble(bytes, value);
    }
    return files::WriteBinaryFile(path + L".log", bytes) ? 1 : 0;
}

int MifLine::LoadRecoveryLog(const std::wstring& path) {
    std::string bytes;
    if (!files::ReadBinaryFile(path + L".log", bytes))
        return 0;
    Guard guard(*this);
    // A trailing fragment is dropped: 40 bytes give 2 vertices.
    const size_t count = bytes.size() / 16;
    if (count == 0) {
        vertices_.clear();
        return 0;
    }
    // Filled aside and swapped in, so that a failed allocation leaves the present points in place.
    std::vector<double> loaded;
    try {
        loaded.resize(count * 2);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (size_t i = 0; i < count * 2; ++i)
        loaded[i] = GetDouble(bytes.data() + 8 * i);
    vertices_.swap(loaded);
    for (size_t i = 0; i < count; ++i)
        Widen(vertices_[2 * i], vertices_[2 * i + 1]);
    return 1;
}

bool MifLine::Assign(const double* vertices, int n, const double extent[4]) {
    Guard guard(*this);
    vertices_.clear();
    try {
        vertices_.assign(vertices, vertices + 2 * static_cast<size_t>(n > 0 ? n : 0));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The extent is taken as given, not worked out from the vertices.
    std::memcpy(extent_, extent, sizeof extent_);
    return true;
}
