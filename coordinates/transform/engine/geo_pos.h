// Positions handed to and returned by every conversion of the library: three coordinates, and the
// same with the 24 intermediate results a conversion leaves behind.
#pragma once

#include "krav_export.h"

#include <cstring>

class CKRAVProjection;

// One position. What x, y and z mean is fixed by the operation that takes or returns it: latitude,
// longitude, height for a geographic position (radians and metres in internal units), X, Y, Z for a
// geocentric one, easting, northing, height for grid coordinates. A plain value that owns nothing.
class KRAV_API CKRAVGeoPos {
public:
    // A valid geocentric point on the equator at the prime meridian, not the earth's centre.
    CKRAVGeoPos() : x(6378137.0), y(0.0), z(0.0) {}
    CKRAVGeoPos(double px, double py, double pz) : x(px), y(py), z(pz) {}
    ~CKRAVGeoPos() {}
    CKRAVGeoPos(const CKRAVGeoPos&) = default;
    CKRAVGeoPos& operator=(const CKRAVGeoPos& other) {
        x = other.x;
        y = other.y;
        z = other.z;
        return *this;
    }

    double x;
    double y;
    double z;
};

// Indices of the intermediate results. Internal units (radians, metres) unless a conversion in the
// system's own units converted them (11 to 17).
enum KRAVResult {
    KRAV_WGS84_LATITUDE = 0,
    KRAV_WGS84_LONGITUDE = 1,
    KRAV_WGS84_HEIGHT = 2,
    KRAV_WGS84_X = 3,
    KRAV_WGS84_Y = 4,
    KRAV_WGS84_Z = 5,
    KRAV_LOCAL_X = 6,
    KRAV_LOCAL_Y = 7,
    KRAV_LOCAL_Z = 8,
    KRAV_LOCAL_LATITUDE = 9,
    KRAV_LOCAL_LONGITUDE = 10,
    KRAV_LOCAL_HEIGHT = 11,
    KRAV_GRID_EASTING = 12,
    KRAV_GRID_NORTHING = 13,
    KRAV_GEOID_HEIGHT = 14,
    KRAV_LOCAL_GRID_X = 15,
    KRAV_LOCAL_GRID_Y = 16,
    KRAV_FITTED_HEIGHT = 17,
    KRAV_CONVERGENCE = 18,
    KRAV_POINT_SCALE = 19,
    KRAV_HEIGHT_SCALE = 20,
    KRAV_DATUM_GRID_MISSED = 21,
    KRAV_PROJECTION_CORRECTION_MISSED = 22,
    KRAV_COARSE_GEOID_USED = 23,
    KRAV_RESULT_COUNT = 24
};

// A position plus the intermediate results of the conversion that produced it. got[i] is 1 when
// value[i] was set. Indices are 0 to 23 and are not checked. Copying copies the bytes.
class KRAV_API CKRAVGeoPosTrans : public CKRAVGeoPos {
public:
    CKRAVGeoPosTrans() { ResetIntermediateResults(); }
    CKRAVGeoPosTrans(double px, double py, double pz) : CKRAVGeoPos(px, py, pz) { ResetIntermediateResults(); }
    ~CKRAVGeoPosTrans() {}
    CKRAVGeoPosTrans(const CKRAVGeoPosTrans&) = default;

    void Set(int index, double v) {
        value[index] = v;
        got[index] = 1;
    }
    int Got(int index) const { return got[index]; }
    double Get(int index) const { return got[index] ? value[index] : 0.0; }
    void ResetIntermediateResults() {
        std::memset(got, 0, sizeof got);
        std::memset(value, 0, sizeof value); // all-zero bytes are 0.0
    }

    // Copies every result the projection object set; the others keep what this record held.
    void SetIntermediateResults(CKRAVProjection* projection);
    // The same from another record.
    void SetIntermediateResults(const CKRAVGeoPosTrans& other);

    // Copies the coordinates only; the results stay.
    const CKRAVGeoPos& operator=(const CKRAVGeoPos& position) {
        CKRAVGeoPos::operator=(position);
        return *this;
    }
    CKRAVGeoPosTrans& operator=(const CKRAVGeoPosTrans& other) = default;

    int got[KRAV_RESULT_COUNT];
    double value[KRAV_RESULT_COUNT];
};
