// Fits a local grid to calibration points: a similarity (origin, shifts, rotation, scale) from
// the points used horizontally and a correction plane from those used vertically, handed out as
// the compound system "Fitted" over the job's base systems.
//
// Build on the stack, call Compute once, take what is needed of the result (its WKT) and destroy:
// every system the computation makes, the result included, lives in its own factory. The points
// must carry WGS 84 GNSS positions (latitude, longitude in radians, height in metres). The
// caller's points and system are never changed.
#pragma once

#include "app/coordsys/localisation/local_grid.h"
#include "app/coordsys/localisation/logged_reference.h"
#include "coordinates/objects/coordinate_system_factory.h"

#include <vector>

class CKLGRComputeLocalGrid {
public:
    CKLGRComputeLocalGrid(const CKLGRLoggedReferenceArray* points, const CS_CoordinateSystem* jobSystem);
    CKLGRComputeLocalGrid(const CKLGRComputeLocalGrid&) = delete;
    CKLGRComputeLocalGrid& operator=(const CKLGRComputeLocalGrid&) = delete;
    virtual ~CKLGRComputeLocalGrid() = default;

    // 1 when "Fitted" was made, 0 otherwise (no message; the result stays null).
    int Compute();

    // Meaningful after Compute returned 1; owned by this computation.
    const CS_CompoundCoordinateSystem* GetResult() const { return m_result; }
    const CKLGRLocalGrid& GetLocalGrid() const { return m_grid; }
    const CKLGRVerticalCorrection& GetVerticalCorrection() const { return m_vertical; }
    // True when three or more vertical points lay on a line (or nearly so) and the correction
    // is only their mean height shift, without gradients.
    bool VerticalGradientsDropped() const { return m_verticalGradientsDropped; }
    // "Base CS", the compound of the horizontal and vertical bases; null before Compute chose them.
    const CS_CompoundCoordinateSystem* GetBaseSystem() const { return m_base; }

    // An oblique stereographic system "Stereographic" centred on the first point of the list,
    // scale 1 there, with the point's local coordinates as false easting and northing, over the
    // geographic system (WGS 84 in radians when none). 1 with the system in base, else 0.
    int MakeStereographicBase(const CKLGRLoggedReferenceArray& points, const CS_GeographicCoordinateSystem* geographic,
                              const CS_ProjectedCoordinateSystem*& base);

private:
    // Chooses the bases from the copy of the job system and makes "Base CS"; 0 when refused.
    int MakeBaseSystem(const CKLGRLoggedReferenceArray& horizontal);
    // "Fitted" from the fitted parts, or the job's own part where a list is empty.
    int AssembleResult(bool horizontal, bool vertical);
    // The points' base coordinates in list order; false when a point does not convert.
    bool ProjectIntoBase(const CKLGRLoggedReferenceArray& points, std::vector<CKRAVGeoPos>& base) const;

    int FitVerticalCorrection(const CKLGRLoggedReferenceArray& points);
    // Whether the points of `rows` spread enough across their main direction to fix two gradients.
    bool GradientsDetermined(const CKLGRLoggedReferenceArray& points, const std::vector<int>& rows);
    int FitOffsets(const CKLGRLoggedReferenceArray& points);
    int FitSimilarity(const CKLGRLoggedReferenceArray& points);
    void CentreOnLocalCentroid(const CKLGRLoggedReferenceArray& points);

    CTULMCoordinateSystemFactory m_factory;
    const CS_CompoundCoordinateSystem* m_result = nullptr;
    const CKLGRLoggedReferenceArray* m_points;
    const CS_CoordinateSystem* m_jobSystem;
    CKLGRLocalGrid m_grid;
    CKLGRVerticalCorrection m_vertical;
    bool m_verticalGradientsDropped = false;
    // Set while Compute runs: the copy of the job system, its parts, the bases.
    const CS_CompoundCoordinateSystem* m_jobCopy = nullptr;
    const CS_CoordinateSystem* m_horizontalBase = nullptr;
    const CS_CoordinateSystem* m_verticalBase = nullptr;
    const CS_CompoundCoordinateSystem* m_base = nullptr;
};
