// A line kept in memory that serialises (a 4-byte count, then x, y, z doubles per point) and takes
// its lock in every operation, as concrete lines do. For the tests of lines, logging and recovery.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/map/line.h"

class MemoryLine : public Line {
public:
    explicit MemoryLine(int capacity = 10000) : capacity_(capacity) {}

    void GetExtent(double extent[4]) override {
        Guard guard(*this);
        for (int i = 0; i < 4; ++i)
            extent[i] = extent_[i];
    }
    int GetPointCount() override {
        Guard guard(*this);
        return static_cast<int>(points_.size());
    }
    int GetPoint(int index, MapPoint& point) override {
        Guard guard(*this);
        point = points_.at(static_cast<size_t>(index));
        return 1;
    }
    int AddPoint(const MapPoint& point) override {
        Guard guard(*this);
        if (static_cast<int>(points_.size()) >= capacity_)
            return -1;
        if (points_.empty()) {
            extent_[0] = extent_[2] = point.x;
            extent_[1] = extent_[3] = point.y;
        } else {
            extent_[0] = std::min(extent_[0], point.x);
            extent_[1] = std::min(extent_[1], point.y);
            extent_[2] = std::max(extent_[2], point.x);
            extent_[3] = std::max(extent_[3], point.y);
        }
        points_.push_back(point);
        return static_cast<int>(points_.size()) - 1;
    }
    // Record: a 4-byte count, then x, y, z doubles per point.
    uint8_t* Serialize(int& size) override {
        Guard guard(*this);
        const int32_t count = static_cast<int32_t>(points_.size());
        size = 4 + count * 24;
        uint8_t* record = new uint8_t[static_cast<size_t>(size)];
        std::memcpy(record, &count, 4);
        for (int32_t i = 0; i < count; ++i) {
            const double xyz[3] = {points_[i].x, points_[i].y, points_[i].z};
            std::memcpy(record + 4 + i * 24, xyz, 24);
        }
        return record;
    }
    int Deserialize(const uint8_t* record, int size) override {
        Guard guard(*this);
        if (size < 4)
            return 0;
        int32_t count;
        std::memcpy(&count, record, 4);
        // In 64 bits: a damaged record's count times 24 passes the range of int.
        if (count < 0 || size != 4 + std::int64_t(count) * 24)
            return 0;
        points_.clear();
        for (int32_t i = 0; i < count; ++i) {
            double xyz[3];
            std::memcpy(xyz, record + 4 + i * 24, 24);
            points_.push_back({xyz[0], xyz[1], xyz[2]});
        }
        return 1;
    }

    std::vector<MapPoint> Points() {
        Guard guard(*this);
        return points_;
    }

private:
    int capacity_;
    std::vector<MapPoint> points_;
    double extent_[4] = {0, 0, 0, 0};
};
