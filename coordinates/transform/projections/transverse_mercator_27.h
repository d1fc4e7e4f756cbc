// The transverse Mercator zones of the 1927 state plane coordinate systems, by the classical
// state-plane formulas: seconds of arc and US survey feet, fixed Clarke 1866 constants, and the
// zone constants as projection parameters. The base's ellipsoid is not used by the formulas.
//   CTTransverseMercator27           "Transverse_Mercator_27"         T1 ... T6
//   CTTransverseMercatorForAlaska27  "Transverse_Mercator_Alaska_27"  C, CM (Alaska zones 2 to 9:
//                                    origin 54 deg N and scale 0.9999 are built in)
// T1 / C: easting constant, feet; T2 / CM: central meridian in seconds of arc, west positive;
// T3, T4: latitude term in whole minutes and seconds; T5: scale on the central meridian;
// T6: coefficient of the cubic easting term. Grid coordinates are metres. Latitudes are northern.
#pragma once

#include "coordinates/transform/projections/projection_support.h"
#include "krav_export.h"

class KRAV_API CTTransverseMercator27 : public KRAVGridProjection {
    KRAV_DECLARE_DYNCREATE(CTTransverseMercator27)
public:
    CTTransverseMercator27() = default;

    int Initialize(const CS_CoordinateSystem* system) override;

    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override;
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override;

    double m_T1 = 0.0;
    double m_centralMeridian = 0.0; // -T2: seconds of arc, east positive
    double m_T3 = 0.0, m_T4 = 0.0, m_T5 = 1.0, m_T6 = 0.0;

private:
    // Forward steps 2 to 5: the unscaled x (metres) and the footpoint latitude in seconds.
    void FootpointTerms(double phi, double delta, double& x, double& phi1Seconds) const;
    double Convergence(double delta, double phiSeconds, double phi1Seconds) const;
};

class KRAV_API CTTransverseMercatorForAlaska27 : public KRAVGridProjection {
    KRAV_DECLARE_DYNCREATE(CTTransverseMercatorForAlaska27)
public:
    CTTransverseMercatorForAlaska27() = default;

    int Initialize(const CS_CoordinateSystem* system) override;

    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override;
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override;

    double m_C = 0.0;
    double m_centralMeridian = 0.0; // -CM: seconds of arc, east positive
};
