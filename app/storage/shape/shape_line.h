// The lines of shapefile layers: one polyline or polygon record each, carried between a storage
// and its users. ShapeLine<CPolyLine> holds 2-D lines; ShapeLine3D<CPolyLineZ> also stores the
// height of each point, ShapeLineM<CPolyLineM> a measure of 0. A line holds at most 10,000
// points. Every operation takes the line's lock, since a logged line grows on the position thread
// while the view reads it. The record format is the shape record content, so Serialize and
// Deserialize also carry geometries for other storages.
#pragma once

#include <cstring>
#include <memory>

#include "app/map/line.h"
#include "app/storage/shape/poly_line.h"

class CShapeFile;

// The shape type of a geometry kind (1 to 3) with or without Z; 0 for another kind.
int ShapeTypeFor(int geometryKind, int hasZ);

template <class Record> class ShapeLine : public Line {
public:
    static constexpr int kCapacity = 10000;

    ShapeLine(int geometryKind, int hasZ) { record_.shapeType = ShapeTypeFor(geometryKind, hasZ); }
    explicit ShapeLine(int shapeType, bool) { record_.shapeType = shapeType; }

    void GetExtent(double extent[4]) override {
        Guard guard(*this);
        std::memcpy(extent, record_.box, sizeof record_.box);
    }
    int GetPointCount() override {
        Guard guard(*this);
        return record_.pointCount;
    }
    int GetPartCount() override {
        Guard guard(*this);
        return record_.partCount;
    }
    void GetPartRange(int part, int& first, int& end) override {
        Guard guard(*this);
        first = part >= 0 && part < record_.partCount ? record_.parts[static_cast<size_t>(part)] : 0;
        end = part + 1 < record_.partCount ? record_.parts[static_cast<size_t>(part) + 1] : record_.pointCount;
        if (part < 0 || part >= record_.partCount)
            first = end = 0;
    }
    int GetPoint(int index, MapPoint& point) override {
        Guard guard(*this);
        if (index < 0 || index >= record_.pointCount)
            return 0;
        point.x = record_.xy[2 * static_cast<size_t>(index)];
        point.y = record_.xy[2 * static_cast<size_t>(index) + 1];
        if (storesValues_ && record_.variant() == CPolyLine::kZ)
            point.z = record_.z[static_cast<size_t>(index)];
        return 1;
    }
    int AddPoint(const MapPoint& point) override {
        Guard guard(*this);
        if (record_.partCount == 0) {
            record_.Reserve(1, 0);
            record_.parts[0] = 0;
            record_.partCount = 1;
        }
        if (record_.pointCount >= kCapacity)
            return -1;
        if (record_.xy.size() < 2 * static_cast<size_t>(record_.pointCount + 1))
            record_.Reserve(record_.partCount, record_.pointCount < kCapacity / 10 ? kCapacity / 10 : kCapacity);
        const size_t i = static_cast<size_t>(record_.pointCount++);
        record_.xy[2 * i] = point.x;
        record_.xy[2 * i + 1] = point.y;
        double* box = record_.box;
        if (point.x < box[0])
            box[0] = point.x;
        if (point.y < box[1])
            box[1] = point.y;
        if (point.x > box[2])
            box[2] = point.x;
        if (point.y > box[3])
            box[3] = point.y;
        if (record_.variant() == CPolyLine::kZ) {
            const double z = storesValues_ ? point.z : 0;
            record_.z[i] = z;
            if (z < record_.zMin)
                record_.zMin = z;
            if (z > record_.zMax)
                record_.zMax = z;
        } else if (record_.variant() == CPolyLine::kM) {
            record_.m[i] = 0;
            record_.mMin = record_.mMax = 0;
        }
        record_.valid = true;
        return 0;
    }
    uint8_t* Serialize(int& size) override {
        Guard guard(*this);
        size = 0;
        const int64_t length = record_.GetContentLength();
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(length)]);
        int64_t written = 0;
        if (!record_.Write(buffer.get(), written) || written != length)
            return nullptr;
        size = static_cast<int>(length);
        return buffer.release();
    }
    int Deserialize(const uint8_t* record, int size) override {
        Guard guard(*this);
        // Parse replaces the whole content and keeps the arrays, so a line refilled feature after
        // feature allocates only when a record is larger than any before it.
        return record_.Parse(record, size) && record_.partCount != 0 ? 1 : 0;
    }

    // The record, for a caller that holds the line's Guard.
    Record& GetRecord() { return record_; }

protected:
    bool storesValues_ = false;

private:
    Record record_;
};

template <class Record> class ShapeLine3D : public ShapeLine<Record> {
public:
    ShapeLine3D(int geometryKind, int hasZ) : ShapeLine<Record>(geometryKind, hasZ) { this->storesValues_ = true; }
};

template <class Record> class ShapeLineM : public ShapeLine<Record> {
public:
    // The record takes the file's own type (23 or 25).
    explicit ShapeLineM(int shapeType) : ShapeLine<Record>(shapeType, true) { this->storesValues_ = true; }
};
