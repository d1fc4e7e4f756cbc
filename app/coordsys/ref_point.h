// One reference point of a raster calibration: a spot of the image and its coordinates in the job's
// system. It crosses to the raster plug-ins as an array, so its layout is fixed at 56 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct RefPoint {
    char id[20];    // ANSI, zero-terminated, at most 19 characters
    std::int32_t x; // image column
    std::int32_t y; // image row
    std::int32_t padding;
    double X; // easting, or longitude in degrees for a geographic job
    double Y; // northing, or latitude in degrees
    double height;
};

static_assert(sizeof(RefPoint) == 56);
static_assert(offsetof(RefPoint, x) == 20 && offsetof(RefPoint, y) == 24 && offsetof(RefPoint, padding) == 28);
static_assert(offsetof(RefPoint, X) == 32 && offsetof(RefPoint, Y) == 40 && offsetof(RefPoint, height) == 48);

// What owns the reference points a dialog edits: the calibration dialog.
class IRefPointCtrl {
public:
    virtual void RemovePoint(const RefPoint* record) = 0;

protected:
    ~IRefPointCtrl() = default;
};
