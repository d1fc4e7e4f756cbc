// The geodetic base: a local ellipsoid, the conversion between local geodetic and local
// geocentric coordinates, the grid-based datum shifts (NADCON/HPGN, NTv2, GR3DF97A through the
// geocentric base), and the ellipsoid formulas the map projections share. Used as is for
// geographic systems; every map projection class derives from it.
//
// Writing a map projection class:
//   - derive from CKRAVLatLongProj, add KRAV_DECLARE_DYNCREATE / KRAV_IMPLEMENT_DYNCREATE;
//   - members are the projection's prepared constants;
//   - Initialize(system): fail (0) unless the system is projected; run CKRAVLatLongProj::Initialize
//     on its geographic system; read the parameters with one ReadParameters table of
//     {name, member, factor}; validate; precompute; 1;
//   - Forward (geodetic -> grid) and Inverse (grid -> geodetic) use only the prepared state, set
//     m_convergence (degrees) and m_scale and call StoreGridFactors();
//   - TransFromWGS84 = CKRAVLatLongProj::TransFromWGS84 then Forward, storing the grid easting and
//     northing as results 12 and 13; TransIntoWGS84 = Inverse then CKRAVLatLongProj::TransIntoWGS84
//     (CTTransverseMercator is the model to follow).
// Angles are radians inside; degree factors are krav::kDegToRad / kRadToDeg (krav_math.h).
#pragma once

#include "coordinates/transform/engine/geocentric_proj.h"
#include "krav_export.h"

class NTv2DatumShift;

class KRAV_API CKRAVLatLongProj : public CKRAVGeocentricProj {
    KRAV_DECLARE_DYNCREATE(CKRAVLatLongProj)
public:
    // The WGS 84 ellipsoid and no datum shift until a datum is set.
    CKRAVLatLongProj();
    // A datum object of its own: runs SetDatum with these values (ex, ey, ez in arc-seconds).
    CKRAVLatLongProj(const wchar_t* datumName, double a, double inverseFlattening, double dx, double dy, double dz,
                     double ex, double ey, double ez, double ppm);
    ~CKRAVLatLongProj() override;

    // Ellipsoid and datum of a geographic or projected system; 0 for another kind.
    int Initialize(const CS_CoordinateSystem* system) override;
    // Local geodetic (latitude, longitude, height) to WGS 84 geocentric.
    void TransIntoWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84) override;
    // WGS 84 geocentric to local geodetic; records results 6 to 11 and 20.
    void TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local) override;

    // Datum-grid kind from the name, NTv2 grid or reference-frame chain from its description,
    // seven parameters, then the ellipsoid (a in metres). Returns 1.
    int SetDatum(const wchar_t* datumName, double a, double inverseFlattening, double dx, double dy, double dz,
                 double ex, double ey, double ez, double ppm);

    // Ellipsoid formulas; phi is a latitude in radians, s its sine.
    double PrimeVerticalRadiusFromSine(double s) const;
    double PrimeVerticalRadius(double phi) const;
    double CurvatureTermW(double phi) const;
    double MeridianRadius(double phi) const;
    double ValueOverW(double s, double r) const;
    double GaussianRadius(double s) const;
    // R / (R + h) with R the Gaussian mean radius sqrt(M N) at phi.
    double HeightScaleFactor(double phi, double h) const;
    double MercatorTangent(double phi) const;
    double EccentricityFactor(double s) const;
    double ExpIsometricLatitude(double phi, double s) const;
    double ConformalLatitude(double phi, double s) const;
    // 1e99 at the pole (|s - 1| < 1e-15).
    double IsometricLatitude(double s) const;
    double IsometricLatitudeRaw(double s) const;
    double ConformalFromIsometric(double q) const;
    // Stores the origin's isometric latitude and the series coefficients A', B', C', D'.
    void InitLatitudeSeries(double s0);
    double LatitudeFromIsometric(double q) const;
    double SineSeries(double A, double B, double C, double D, double x) const;
    // Meridian arc from the equator to phi, metres.
    double MeridianArc(double phi) const;
    // The same with the sine and cosine of phi already at hand.
    double MeridianArc(double phi, double sinPhi, double cosPhi) const;
    // Degrees in [0, 360), clockwise from grid north, of the direction from point 2 to point 1.
    double GridAzimuth(double e1, double n1, double e2, double n2) const;

    double m_a;
    double m_f;
    double m_e2;
    double m_e;
    double m_b = 0.0;
    double m_e4 = 0.0, m_e6 = 0.0, m_e8 = 0.0;
    double m_ep = 0.0, m_ep2 = 0.0; // second eccentricity and its square
    double m_A = 0.0, m_B = 0.0, m_C = 0.0, m_D = 0.0;
    double m_originIsometric = 0.0;
    double m_Ap = 0.0, m_Bp = 0.0, m_Cp = 0.0, m_Dp = 0.0;
    NTv2DatumShift* m_ntv2 = nullptr; // owned

    bool ConvertsWithoutLibraryState() const override;

    // True when the datum is WGS 84 itself: no grid, chain or NTv2 shift, seven zero parameters
    // and the WGS 84 ellipsoid, so that local and WGS 84 geodetic coordinates are the same.
    bool IsWgs84Itself() const;
    // True when the ellipsoid has WGS 84's semi-major axis and an e2 within kNearbyEllipsoidE2 of
    // WGS 84's (GRS80), so that a zero shift changes latitude and height by the first-order term.
    bool NextToWgs84Ellipsoid() const;
    // True for WGS 84's ellipsoid itself (IsWgs84Itself without the shift).
    bool HasWgs84Ellipsoid() const;

protected:
    // Local geodetic to WGS 84 geocentric, and back, through the seven parameters or the chain of
    // the geocentric base (no grids).
    void GeodeticIntoWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84);
    void GeodeticFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local);
    // The NADCON / HPGN path of the datum-grid kinds 1 and 9.
    void NadconIntoWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84);
    void NadconFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local);
};

// ½ (a b + c d).
KRAV_API double HalfSumOfProducts(double a, double b, double c, double d);
// lambda - lambda0 brought once into [-pi, pi].
KRAV_API double NormalizeLongitudeDifference(double lambda, double lambda0);
