// A transformation of coordinate arrays from one coordinate system (the source) to another (the
// target) through WGS 84, in the manner of the OGC coordinate transformation services: each point
// goes from the source into WGS 84 geocentric coordinates with one runtime and from there into the
// target with a second. A null system stands for WGS 84 geocentric X, Y, Z in metres.
//
// A point is one double per dimension of its system (GetDimension; 3 for a null system): longitude,
// latitude and, for a three-dimensional system, height when the horizontal part is geographic;
// X, Y, Z for a geocentric system; easting, northing and the height otherwise. Values are in the
// system's own axis units.
//
// Supported systems: geographic, projected, fitted horizontal, geocentric, and compound systems of
// one of the first three over a vertical or fitted vertical part. The coordinate-system objects
// belong to their factory and must outlive the object or its next Initialise.
#pragma once

#include "coordinates/transform/engine/coordinate_system.h"
#include "krav_export.h"

class CS_CoordinateSystem;

class KRAV_API CKRAVCoordinateTransformation {
public:
    CKRAVCoordinateTransformation();
    // A copy starts runtimes of its own on the same two systems (sharing the first object's
    // projection objects would free them twice) and takes the direction and the flags.
    CKRAVCoordinateTransformation(const CKRAVCoordinateTransformation& other);
    CKRAVCoordinateTransformation& operator=(const CKRAVCoordinateTransformation& other);
    virtual ~CKRAVCoordinateTransformation();

    // Prepares the transformation, restarting both runtimes; answers the valid flag.
    unsigned char Initialise(const CS_CoordinateSystem* source, const CS_CoordinateSystem* target);
    unsigned char IsValid() const { return m_valid; }

    // The current source and target: swapped while inverted.
    const CS_CoordinateSystem* GetSourceCS() const { return m_source; }
    const CS_CoordinateSystem* GetTargetCS() const { return m_target; }
    long GetSourceDim() const { return Dimension(m_source); }
    long GetTargetDim() const { return Dimension(m_target); }
    // Internal units (radians, metres) per unit of an axis; 1.0 for a null system.
    double GetSourceIUnitsPerUnit(long axis) const { return IUnitsPerUnit(m_source, axis); }
    double GetTargetIUnitsPerUnit(long axis) const { return IUnitsPerUnit(m_target, axis); }

    // Converts `count` points from `in` to `out` (the arrays may not overlap); 1 on success. On a
    // failure the points before the failing one are converted.
    unsigned char Transform(const double* in, double* out, long count);
    // The same from the target to the source; the object is left not inverted.
    unsigned char TransformInverse(const double* in, double* out, long count);
    // Sets the direction; swaps source and target when it changes.
    void Invert(unsigned char inverted);

    // Whether a point of the last Transform missed a datum grid (result 21), a national projection
    // correction (22), or the geoid grid so that the coarse model was used (23); 0 or 1.
    int GetDatumGridMissed() const { return m_datumGridMissed; }
    int GetProjectionCorrectionMissed() const { return m_projectionCorrectionMissed; }
    int GetGeoidGridMissed() const { return m_geoidGridMissed; }

protected:
    // 1 for null, geographic, projected, fitted horizontal and geocentric systems, and for a
    // compound system of one of the first three over a vertical or fitted vertical part.
    unsigned char IsSupported(const CS_CoordinateSystem* system) const;

private:
    static long Dimension(const CS_CoordinateSystem* system);
    static double IUnitsPerUnit(const CS_CoordinateSystem* system, long axis);
    // Notes results 21 to 23 of one conversion in the missed flags.
    void NoteMissed(const CKRAVGeoPosTrans& record);
    void CopyFrom(const CKRAVCoordinateTransformation& other);

    int m_datumGridMissed;
    int m_projectionCorrectionMissed;
    int m_geoidGridMissed;
    const CS_CoordinateSystem* m_source;
    const CS_CoordinateSystem* m_target;
    unsigned char m_valid;
    unsigned char m_identity;
    CKRAVCoordinateSystem m_sourceRuntime;
    CKRAVCoordinateSystem m_targetRuntime;
    unsigned char m_inverted;
};
