// The datum shift between a local geocentric frame and WGS 84 geocentric coordinates: seven
// parameters (the default), a reference-frame chain named in the datum's description, or the
// French GR3DF97A grid. Used as is for geocentric systems and as the base of CKRAVLatLongProj.
#pragma once

#include "coordinates/transform/engine/projection.h"
#include "coordinates/transform/engine/step_chain.h"
#include "krav_export.h"

class KRAV_API CKRAVGeocentricProj : public CKRAVProjection {
    KRAV_DECLARE_DYNCREATE(CKRAVGeocentricProj)
public:
    CKRAVGeocentricProj() = default;
    ~CKRAVGeocentricProj() override;

    // 0 unless the system is geographic or geocentric; otherwise the datum's shift, 1.
    int Initialize(const CS_CoordinateSystem* system) override;
    // Local geocentric to WGS 84 geocentric.
    void TransIntoWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84) override;
    // WGS 84 geocentric to local geocentric; records results 6, 7, 8.
    void TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local) override;

    // Sets the shift from the datum name's description (reference-frame chain) and the seven
    // parameters: dx, dy, dz in metres, ex, ey, ez in arc-seconds (as the datum record holds
    // them), ppm in parts per million. Returns 1.
    int SetShift(const wchar_t* datumName, double dx, double dy, double dz, double ex, double ey, double ez,
                 double ppm);

    bool ConvertsWithoutLibraryState() const override;
    // True when the datum shift uses no library-wide grid and no velocity model: seven parameters,
    // or a chain of frame and plate steps.
    bool DatumIsSelfContained() const;
    // True when the datum shift is the identity: seven zero parameters, no grid, chain or NTv2
    // shift. Geocentric coordinates then pass unchanged, and a longitude with them.
    bool ShiftIsZero() const;

    CKRAVMatrixParameters m_shift;
    CKRAVGeocentricProjStepList* m_stepChain = nullptr; // owned; null when none

private:
    // Reads the chain of the description into the chain members; false when it cannot be used.
    bool ReadChain(const std::string& ansiName);
};
