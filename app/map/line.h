// The abstract multi-part polyline that carries the geometry of a line or area feature between a
// storage and its users. A line owns its points and parts; parts are consecutive runs of points.
//
// A line being logged grows on the position-processing thread while the view reads it on the
// user interface thread. Each line therefore has one lock: a concrete line takes it in AddPoint
// and in every operation that reads its points, and a caller that reads several points in a row
// (count, then each point) holds a Line::Guard over the whole read so that it sees one state.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "app/map/map_point.h"

class Line {
public:
    Line() = default;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    virtual ~Line() = default;

    // Extent of all points: xmin, ymin, xmax, ymax.
    virtual void GetExtent(double extent[4]) = 0;
    virtual int GetPointCount() = 0;
    virtual int GetPartCount() { return 1; }
    // The points of part `part` are first up to, not including, end.
    virtual void GetPartRange(int part, int& first, int& end);
    // Copies point `index` (0 .. count - 1); 1.
    virtual int GetPoint(int index, MapPoint& point) = 0;
    // Appends to the last part and widens the extent; 0 or more when added, -1 when the line is full.
    virtual int AddPoint(const MapPoint& point) = 0;
    // A new byte buffer (freed by the caller with delete[]) with the line's record in the class's
    // own format, and its size; null and size 0 when the class cannot serialise.
    virtual uint8_t* Serialize(int& size) = 0;
    // Writes the recovery file path + ".log": the record's size as a 4-byte little-endian signed
    // integer, then the record. The file is written whole beside the old one and renamed over it,
    // so a kill mid-write leaves the last complete file. 1 when it was written; 0 (no file) when
    // the class cannot serialise.
    virtual int SaveRecoveryLog(const std::wstring& path);
    // Replaces the whole content from a record made by Serialize of the same class.
    virtual int Deserialize(const uint8_t* record, int size) = 0;
    // Reads path + ".log" back; 1 when a record was read and decoded. A length word of 0 or less,
    // or longer than the rest of the file, recovers nothing (and allocates nothing).
    virtual int LoadRecoveryLog(const std::wstring& path);

    // Holds the line's lock for one scope; recursive, so a concrete operation may take it again.
    class Guard {
    public:
        explicit Guard(const Line& line) : lock_(line.mutex_) {}

    private:
        std::lock_guard<std::recursive_mutex> lock_;
    };

private:
    mutable std::recursive_mutex mutex_;
};
