/*
 * Converts between geographic positions on a datum (x latitude, y longitude, in radians, z height)
 * and WGS 84 geocentric coordinates, and supplies the ellipsoid formulas that go with them.
 * SetDatum must come first: it picks the shift method from the datum name and derives the
 * ellipsoid constants used by the rest. A conversion tries an NTv2 grid, then the NADCON and HPGN
 * grids, and otherwise takes the geocentric shift of the base class; a grid without a value is
 * recorded as a result and the conversion goes on without it. Two records of already known
 * geographic and geocentric forms let unshifted datums skip the round trip through geocentric
 * coordinates.
 */
#include "coordinates/transform/engine/latlong_proj.h"

#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/engine/datum_description.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/wgs84.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "coordinates/transform/grids/ntv2_datum_shift.h"

#include <cmath>
#include <cstdio>
#include <limits>

KRAV_IMPLEMENT_DYNCREATE(CKRAVLatLongProj, CKRAVGeocentricProj)

namespace {
// Takes the array by reference, so sizeof gives the field's 128 bytes and not the size of a
// pointer.
void CopyAnsi(char (&field)[128], const std::string& text) {
    // Names longer than the field are cut at 127 bytes; the HPGN area lookup needs only their start.
    std::snprintf(field, sizeof field, "%s", text.c_str());
}
} // namespace

// Starts on the WGS 84 ellipsoid, with the same literals that HasWgs84Ellipsoid compares against.
CKRAVLatLongProj::CKRAVLatLongProj() : m_a(6378137.0), m_f(0.0033528106647474805), m_e2(0.0066943799901413165) {
    m_e = std::sqrt(m_e2);
    m_b = (1.0 - m_f) * m_a;
    m_e4 = m_e2 * m_e2;
    m_e6 = m_e4 * m_e2;
    m_e8 = m_e4 * m_e4;
    m_ep2 = m_e2 / (1.0 - m_e2);
    m_ep = std::sqrt(m_ep2);
}

// The delegated constructor has finished before SetDatum runs, so the destructor still cleans up
// should SetDatum throw.
CKRAVLatLongProj::CKRAVLatLongProj(const wchar_t* datumName, double a, double inverseFlattening, double dx, double dy,
                                   double dz, double ex, double ey, double ez, double ppm)
    : CKRAVLatLongProj() {
    SetDatum(datumName, a, inverseFlattening, dx, dy, dz, ex, ey, ez, ppm);
}

CKRAVLatLongProj::~CKRAVLatLongProj() {
    delete m_ntv2;
}

int CKRAVLatLongProj::Initialize(const CS_CoordinateSystem* system) {
    if (system == nullptr)
        return 0;
    const int type = system->GetSystemType();
    // The unchecked cast below relies on this test: both admitted types are treated as horizontal
    // coordinate systems.
    if (type != TULM_ST_GEOGRAPHIC && type != TULM_ST_PROJECTED)
        return 0;
    const CS_HorizontalDatum* datum = static_cast<const CS_HorizontalCoordinateSystem*>(system)->GetHorizontalDatum();
    if (datum == nullptr || datum->GetEllipsoid() == nullptr)
        return 0;
    const CS_Ellipsoid* ellipsoid = datum->GetEllipsoid();
    const CS_WGS84ConversionInfo* p = datum->GetWGS84Parameters();
    return SetDatum(datum->GetName(), ellipsoid->GetSemiMajorAxis(), ellipsoid->GetInverseFlattening(), p->Dx, p->Dy,
                    p->Dz, p->Ex, p->Ey, p->Ez, p->Ppm);
}

int CKRAVLatLongProj::SetDatum(const wchar_t* datumName, double a, double inverseFlattening, double dx, double dy,
                               double dz, double ex, double ey, double ez, double ppm) {
    // Held for the whole set-up, which reads library-wide state such as the current system name.
    // The mutex is recursive, so a caller already holding it can enter.
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    m_datumGridKind = KRAV_GRID_NONE;
    const std::string ansiName = krav::ToAnsi(datumName != nullptr ? datumName : L"");
    m_shiftMethod = krav::ShiftMethodOf(ansiName);

    if (m_shiftMethod == KRAV_SHIFT_NTV2) {
        const std::vector<std::string> tokens = krav::ShiftDescriptionTokens(ansiName);
        // An NTv2 description needs a file name as its second token. Without one, or when the grid
        // does not initialize, the datum falls back to its seven parameters and m_chainFallback
        // records that.
        if (tokens.size() < 2 || tokens[1].empty()) {
            m_chainFallback = 1;
            m_shiftMethod = KRAV_SHIFT_SEVEN_PARAMETERS;
        } else {
            m_ntv2FileName = krav::FromAnsi(tokens[1]);
            // The object owns its grid, so an earlier one is released before it is replaced.
            delete m_ntv2;
            m_ntv2 = new NTv2DatumShift(m_ntv2FileName);
            if (!m_ntv2->Initialize()) {
                delete m_ntv2;
                m_ntv2 = nullptr;
                m_chainFallback = 1;
                m_shiftMethod = KRAV_SHIFT_SEVEN_PARAMETERS;
            }
        }
    }

    CopyAnsi(m_datumName, ansiName);
    // Without a current system the name stored before stays. Both names are later handed to the
    // HPGN lookup.
    if (!krav::CurrentSystemName().empty())
        CopyAnsi(m_systemName, krav::ToAnsi(krav::CurrentSystemName()));
    m_datumGridKind = krav::DatumGridKindOf(ansiName);

    SetShift(datumName, dx, dy, dz, ex, ey, ez, ppm);

    m_a = a;
    m_f = 1.0 / inverseFlattening;
    // e^2 = 2f - f^2; the powers and radii below all follow from it, so they must be recomputed
    // whenever the ellipsoid changes.
    m_e2 = (2.0 - m_f) * m_f;
    m_e = std::sqrt(m_e2);
    m_e4 = m_e2 * m_e2;
    m_e6 = m_e4 * m_e2;
    m_e8 = m_e4 * m_e4;
    m_b = (1.0 - m_f) * a;
    m_ep2 = m_e2 / (1.0 - m_e2);
    m_ep = std::sqrt(m_ep2);
    // Factors of the sines of 2, 4, 6 and 8 times the conformal latitude in the series that leads
    // to the geodetic latitude, up to e^8. On WGS 84 the first is about 0.0033566.
    m_A = m_e2 / 2.0 + 5.0 * m_e4 / 24.0 + m_e6 / 12.0 + 13.0 * m_e8 / 360.0;
    m_B = 7.0 * m_e4 / 48.0 + 29.0 * m_e6 / 240.0 + 811.0 * m_e8 / 11520.0;
    m_C = 7.0 * m_e6 / 120.0 + 81.0 * m_e8 / 1120.0;
    m_D = 0.026531498015873015 * m_e8;
    return 1;
}

// The exact class is compared, so a derived class answers false unless it overrides this: it may
// do more than the plain datum conversion.
bool CKRAVLatLongProj::ConvertsWithoutLibraryState() const {
    return GetRuntimeClass() == KRAV_RUNTIME_CLASS(CKRAVLatLongProj) && m_ntv2 == nullptr && DatumIsSelfContained();
}

// The semi-major axis must match exactly, because the first-order formulas used on this answer
// correct for a change of e^2 only. WGS 84 itself passes too.
bool CKRAVLatLongProj::NextToWgs84Ellipsoid() const {
    return m_a == 6378137.0 && std::fabs(m_e2 - 0.0066943799901413165) <= krav::kNearbyEllipsoidE2;
}

bool CKRAVLatLongProj::IsWgs84Itself() const {
    return ShiftIsZero() && HasWgs84Ellipsoid();
}

// The tolerance allows for rounding when e^2 is computed from the inverse flattening, yet keeps
// GRS80 out, whose e^2 is about 3.3e-11 larger.
bool CKRAVLatLongProj::HasWgs84Ellipsoid() const {
    return m_a == 6378137.0 && std::fabs(m_e2 - 0.0066943799901413165) < 1e-15;
}

namespace {
constexpr double kWgs84E2 = 0.0066943799901413165;

// True where the geocentric solution does not put the point on the equator (|Z| <= 1e-5 m), with
// room for the difference between Z on the two ellipsoids.
bool OffTheEquator(double z) {
    return std::fabs(z) > 1e-4;
}

// True when the geocentric form of a geographic position gives its longitude back (to rounding):
// the longitude in (-pi, pi], as atan2 gives it, the latitude within the poles and the point on the
// far side of the axis from the centre of curvature.
bool KeepsItsLongitude(const CKRAVGeoPos& geographic) {
    // The radius of curvature N is about 6.4e6 m, so a height above -6.0e6 m keeps N + h positive;
    // a negative sum would turn the longitude by half a circle.
    return geographic.y > -krav::Pi() && geographic.y <= krav::Pi() && std::fabs(geographic.x) <= krav::kHalfPi &&
           geographic.z > -6.0e6;
}
} // namespace

// Tries the shortcuts first and otherwise goes from geodetic to local geocentric and through the
// base class's shift. Whatever is known of the geographic form on WGS 84 is left in m_intoForms.
void CKRAVLatLongProj::GeodeticIntoWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84) {
    // Asked for the geographic form only, by a class that does nothing more with the output: the
    // WGS 84 datum has it already, and an ellipsoid next to WGS 84's without a shift (GRS80) gets
    // it from the first-order change of ellipsoid, which the geocentric round trip would give.
    if (m_intoForms.geographicOnly && ShiftIsZero() && ConvertsWithoutLibraryState()) {
        if (HasWgs84Ellipsoid()) {
            m_intoForms.geographic = local;
            m_intoForms.geocentricSkipped = true;
            // No geocentric position was computed; NaN makes a use of it by mistake show up, and
            // geocentricSkipped announces it.
            wgs84 = CKRAVGeoPos(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0);
            return;
        }
        double s = 0.0, c = 1.0;
        // The order matters: the sine is computed only after the cheap tests, and the comma
        // operator makes sure it is there before the equator test uses it. s (b + h) merely
        // estimates Z, which is enough for a threshold.
        if (NextToWgs84Ellipsoid() && KeepsItsLongitude(local) &&
            (SinCosLatitude(local.x, s, c), OffTheEquator(s * (m_b + local.z)))) {
            m_intoForms.geographic.y = local.y;
            krav::ShiftToNearbyEllipsoid(m_a, m_e2, kWgs84E2 - m_e2, local.x, s, c, local.z, m_intoForms.geographic.x,
                                         m_intoForms.geographic.z);
            m_intoForms.geocentricSkipped = true;
            wgs84 = CKRAVGeoPos(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0);
            return;
        }
    }
    CKRAVGeoPos geocentric;
    krav::GeodeticToGeocentric(m_a, m_e2, local.x, local.y, local.z, geocentric.x, geocentric.y, geocentric.z);
    CKRAVGeocentricProj::TransIntoWGS84(geocentric, wgs84);
    // Keeps both forms of the same point, so that the geographic one need not be solved for again.
    if (IsWgs84Itself()) {
        m_intoForms.set = true;
        m_intoForms.geographic = local;
        m_intoForms.geocentric = wgs84;
    } else if (ShiftIsZero() && KeepsItsLongitude(local)) {
        // Another ellipsoid without a shift: the latitude and height change, the longitude does not.
        m_intoForms.set = true;
        m_intoForms.longitudeOnly = true;
        m_intoForms.geographic = local;
        m_intoForms.geocentric = wgs84;
    }
}

void CKRAVLatLongProj::GeodeticFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local) {
    CKRAVGeoPos geocentric;
    // Runs even when a shortcut follows, because the base class records the local geocentric
    // results here and the equator test needs Z.
    CKRAVGeocentricProj::TransFromWGS84(wgs84, geocentric);
    // The WGS 84 datum on the WGS 84 ellipsoid: the geographic position is already known.
    if (m_fromForms.Holds(wgs84) && ShiftIsZero()) {
        if (HasWgs84Ellipsoid()) {
            local = m_fromForms.geographic;
            return;
        }
        // Another ellipsoid without a shift: only the latitude and height are solved for, next to
        // WGS 84's ellipsoid by the first-order change of ellipsoid.
        if (KeepsItsLongitude(m_fromForms.geographic) && NextToWgs84Ellipsoid() && OffTheEquator(geocentric.z)) {
            const CKRAVGeoPos& g = m_fromForms.geographic;
            double s, c;
            SinCosLatitude(g.x, s, c);
            // The change of e^2 has the opposite sign to the one in GeodeticIntoWGS84, as this
            // goes from WGS 84 to the local ellipsoid.
            krav::ShiftToNearbyEllipsoidFromW(m_a, kWgs84E2, m_e2 - kWgs84E2, g.x, s, c, m_fromForms.w, g.z, local.x,
                                              local.z);
            local.y = g.y;
            return;
        }
        // Reached for ellipsoids further from WGS 84 and for points near the equator: latitude and
        // height are solved for in full, the longitude is carried over.
        if (KeepsItsLongitude(m_fromForms.geographic)) {
            krav::GeocentricToLatitudeAndHeight(m_a, m_e2, geocentric.x, geocentric.y, geocentric.z, local.x, local.z);
            local.y = m_fromForms.geographic.y;
            return;
        }
    }
    krav::GeocentricToGeodetic(m_a, m_e2, geocentric.x, geocentric.y, geocentric.z, local.x, local.y, local.z);
}

namespace {
// The fixed NAD 83 (HARN) datum that the NADCON and HPGN shifts end in.
CKRAVLatLongProj MakeHarnDatum() {
    // The result is constructed directly in the caller's variable, without a copy, so pointers the
    // object owns keep a single owner.
    return CKRAVLatLongProj(L"NAD83-HARN", 6378137.0, 298.257222101, -0.9991, 1.9048, 0.519, -0.02625, -0.005641,
                            -0.011344, -0.00028);
}

// Longitude back into (-pi, pi] after a lookup with west-negative degrees.
double IntoHalfTurn(double longitude) {
    const double twoPi = 2.0 * krav::Pi();
    // The lookups work between -360 and 0 degrees: -250 becomes 110, and -180 becomes 180. One
    // turn is added or removed at most.
    if (longitude <= -krav::Pi())
        return longitude + twoPi;
    if (longitude > krav::Pi())
        return longitude - twoPi;
    return longitude;
}
} // namespace

// Chains up to three steps, each starting from the output of the one before: NADCON (only for that
// grid kind), HPGN, then the seven parameters of the HARN datum. A grid that is closed or has no
// value leaves the position as it was and records the miss. The height is not touched by the
// grids.
void CKRAVLatLongProj::NadconIntoWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84) {
    const double twoPi = 2.0 * krav::Pi();
    double latitude = local.x * krav::kRadToDeg;
    // Eastern longitudes move down one turn, as the grids count west as negative: 100 degrees east
    // becomes -260.
    double longitude = (local.y > 0.0 ? local.y - twoPi : local.y) * krav::kRadToDeg;
    double outLatitude, outLongitude;
    if (m_datumGridKind == KRAV_GRID_NADCON) {
        CTNadconTrans& nadcon = krav::NadconGrids();
        if (nadcon.IsOpen() && nadcon.TransForward(latitude, longitude, outLatitude, outLongitude, nullptr, nullptr)) {
            latitude = outLatitude;
            longitude = outLongitude;
        } else {
            SetResult(KRAV_DATUM_GRID_MISSED, 1.0);
        }
    }
    CTNadconTrans& hpgn = krav::HpgnGrids();
    if (hpgn.IsOpen() && hpgn.TransForward(latitude, longitude, outLatitude, outLongitude, m_datumName, m_systemName)) {
        latitude = outLatitude;
        longitude = outLongitude;
    } else {
        SetResult(KRAV_DATUM_GRID_MISSED, 1.0);
    }
    CKRAVGeoPos shifted(latitude * krav::kDegToRad, IntoHalfTurn(longitude * krav::kDegToRad), local.z);
    CKRAVLatLongProj harn = MakeHarnDatum();
    harn.TransIntoWGS84(shifted, wgs84);
}

// Undoes NadconIntoWGS84 in reverse order: HARN datum, HPGN backwards, then NADCON backwards.
// Changing the order would apply a grid to coordinates of the wrong datum.
void CKRAVLatLongProj::NadconFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local) {
    const double twoPi = 2.0 * krav::Pi();
    CKRAVLatLongProj harn = MakeHarnDatum();
    CKRAVGeoPos geodetic;
    harn.TransFromWGS84(wgs84, geodetic);
    double latitude = geodetic.x * krav::kRadToDeg;
    double longitude = (geodetic.y > 0.0 ? geodetic.y - twoPi : geodetic.y) * krav::kRadToDeg;
    double outLatitude, outLongitude;
    CTNadconTrans& hpgn = krav::HpgnGrids();
    if (hpgn.IsOpen() &&
        hpgn.TransBackward(latitude, longitude, outLatitude, outLongitude, m_datumName, m_systemName)) {
        latitude = outLatitude;
        longitude = outLongitude;
    } else {
        SetResult(KRAV_DATUM_GRID_MISSED, 1.0);
    }
    if (m_datumGridKind == KRAV_GRID_NADCON) {
        CTNadconTrans& nadcon = krav::NadconGrids();
        if (nadcon.IsOpen() && nadcon.TransBackward(latitude, longitude, outLatitude, outLongitude, nullptr, nullptr)) {
            latitude = outLatitude;
            longitude = outLongitude;
        } else {
            SetResult(KRAV_DATUM_GRID_MISSED, 1.0);
        }
    }
    local = CKRAVGeoPos(latitude * krav::kDegToRad, IntoHalfTurn(longitude * krav::kDegToRad), geodetic.z);
}

void CKRAVLatLongProj::TransIntoWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84) {
    if (m_shiftMethod == KRAV_SHIFT_NTV2 && m_ntv2 != nullptr) {
        double longitude, latitude, height;
        // The grid takes and returns longitude before latitude, while a position holds latitude
        // first; hence the swapped arguments here and below.
        if (m_ntv2->LocalToTrf(local.y, local.x, local.z, longitude, latitude, height)) {
            m_ntv2->Target().TransIntoWGS84(CKRAVGeoPos(latitude, longitude, height), wgs84);
            return;
        }
        // A point without a grid value is recorded and then converted by the methods below instead
        // of failing.
        SetResult(KRAV_DATUM_GRID_MISSED, 1.0);
    }
    if (m_datumGridKind == KRAV_GRID_NADCON || m_datumGridKind == KRAV_GRID_HPGN) {
        NadconIntoWGS84(local, wgs84);
        return;
    }
    GeodeticIntoWGS84(local, wgs84);
}

void CKRAVLatLongProj::TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local) {
    bool done = false;
    if (m_shiftMethod == KRAV_SHIFT_NTV2 && m_ntv2 != nullptr) {
        CKRAVLatLongProj& target = m_ntv2->Target();
        CKRAVGeoPos trf;
        target.TransFromWGS84(wgs84, trf);
        // The target datum is a separate object with its own results, so the geocentric ones are
        // copied over to this one.
        for (int i = KRAV_LOCAL_X; i <= KRAV_LOCAL_Z; ++i)
            if (target.m_got[i])
                SetResult(i, target.m_value[i]);
        double longitude, latitude, height;
        if (m_ntv2->TrfToLocal(trf.y, trf.x, trf.z, longitude, latitude, height)) {
            local = CKRAVGeoPos(latitude, longitude, height);
            done = true;
        } else {
            SetResult(KRAV_DATUM_GRID_MISSED, 1.0);
        }
    }
    if (!done) {
        if (m_datumGridKind == KRAV_GRID_NADCON || m_datumGridKind == KRAV_GRID_HPGN)
            NadconFromWGS84(wgs84, local);
        else
            GeodeticFromWGS84(wgs84, local);
    }
    // Recorded after all branches have joined, so these results are those of the method that
    // finally gave the position.
    SetResult(KRAV_LOCAL_LATITUDE, local.x);
    SetResult(KRAV_LOCAL_LONGITUDE, local.y);
    SetResult(KRAV_LOCAL_HEIGHT, local.z);
    SetResult(KRAV_HEIGHT_SCALE, HeightScaleFactor(local.x, local.z));
}

// Radius of curvature in the prime vertical, N = a / W, from a sine the caller already has. On WGS
// 84 it grows from 6378137 m at the equator to about 6399594 m at the poles.
double CKRAVLatLongProj::PrimeVerticalRadiusFromSine(double s) const {
    return m_a / std::sqrt(1.0 - m_e2 * s * s);
}

double CKRAVLatLongProj::PrimeVerticalRadius(double phi) const {
    const double s = std::sin(phi);
    return m_a / std::sqrt(1.0 - m_e2 * s * s);
}

double CKRAVLatLongProj::CurvatureTermW(double phi) const {
    const double s = std::sin(phi);
    return std::sqrt(1.0 - m_e2 * s * s);
}

// M = a (1 - e^2) / W^3, about 6335439 m at the equator of WGS 84.
double CKRAVLatLongProj::MeridianRadius(double phi) const {
    const double w = CurvatureTermW(phi);
    return m_a * (1.0 - m_e2) / (w * w * w);
}

double CKRAVLatLongProj::ValueOverW(double s, double r) const {
    return r / std::sqrt(1.0 - m_e2 * s * s);
}

// Geometric mean of the two radii of curvature, sqrt(M N); it takes the sine of the latitude and
// equals b at the equator.
double CKRAVLatLongProj::GaussianRadius(double s) const {
    return m_a * std::sqrt(1.0 - m_e2) / (1.0 - m_e2 * s * s);
}

double CKRAVLatLongProj::HeightScaleFactor(double phi, double h) const {
    // M N = a^2 (1 - e^2) / W^4, so R = a sqrt(1 - e^2) / W^2 = b / W^2, with one sine.
    double s, c;
    SinCosLatitude(phi, s, c);
    const double r = m_b / (1.0 - m_e2 * s * s);
    // Scales a length at height h down to the ellipsoid. At the equator of WGS 84 with h = 1000 m:
    // 6356752 / 6357752 = 0.999843.
    return r / (r + h);
}

double CKRAVLatLongProj::MercatorTangent(double phi) const {
    return std::tan(phi / 2.0 + krav::kQuarterPi);
}

// The ellipsoid's correction to MercatorTangent: 1 at the equator and on a sphere, about 0.9933 at
// the north pole of WGS 84.
double CKRAVLatLongProj::EccentricityFactor(double s) const {
    return std::pow((1.0 - m_e * s) / (1.0 + m_e * s), m_e / 2.0);
}

// Here and in ConformalLatitude, s must be the sine of the same phi; it is passed in to save
// computing it again.
double CKRAVLatLongProj::ExpIsometricLatitude(double phi, double s) const {
    return MercatorTangent(phi) * EccentricityFactor(s);
}

double CKRAVLatLongProj::ConformalLatitude(double phi, double s) const {
    return 2.0 * std::atan(ExpIsometricLatitude(phi, s)) - krav::kHalfPi;
}

double CKRAVLatLongProj::IsometricLatitude(double s) const {
    if (std::fabs(s - 1.0) < 1e-15)
        return 1e99;
    return IsometricLatitudeRaw(s);
}

// The logarithm of ExpIsometricLatitude, written with the sine alone.
double CKRAVLatLongProj::IsometricLatitudeRaw(double s) const {
    return 0.5 * (std::log((1.0 + s) / (1.0 - s)) - m_e * std::log((1.0 + m_e * s) / (1.0 - m_e * s)));
}

double CKRAVLatLongProj::ConformalFromIsometric(double q) const {
    // Returns an exact zero on the equator, where the subtraction could leave a rounding residue.
    if (q == 0.0)
        return 0.0;
    return 2.0 * (std::atan(std::exp(q)) - krav::Pi() / 4.0);
}

// Takes the sine of the origin's latitude. LatitudeFromIsometric reads the coefficients set here,
// not those of SetDatum, so this must run before it.
void CKRAVLatLongProj::InitLatitudeSeries(double s0) {
    m_originIsometric = IsometricLatitude(s0);
    const double e2 = m_e2, e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    m_Ap = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
    m_Bp = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
    m_Cp = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
    m_Dp = 0.026531498015873015 * e8;
}

// Goes through the conformal latitude and adds the series directly, without iterating.
double CKRAVLatLongProj::LatitudeFromIsometric(double q) const {
    const double chi = ConformalFromIsometric(q);
    // sin 4chi, 6chi and 8chi from the sine and cosine of 2chi, by the angle-sum rules.
    const double s2 = std::sin(2.0 * chi), c2 = std::cos(2.0 * chi);
    const double s4 = 2.0 * s2 * c2, c4 = (c2 - s2) * (c2 + s2);
    const double s6 = s4 * c2 + c4 * s2, s8 = 2.0 * s4 * c4;
    return chi + m_Ap * s2 + m_Bp * s4 + m_Cp * s6 + m_Dp * s8;
}

// A sin 2x + B sin 4x + C sin 6x + D sin 8x, rearranged in powers of cos 2x so that one sine and
// one cosine do. Check with only C = 1 and x = 15 degrees: 0.5 * (-1 + 4 * 0.75) = 1 = sin 90.
double CKRAVLatLongProj::SineSeries(double A, double B, double C, double D, double x) const {
    const double s2 = std::sin(2.0 * x);
    const double c2 = std::cos(2.0 * x);
    return s2 * ((A - C) + c2 * ((2.0 * B - 4.0 * D) + c2 * (4.0 * C + 8.0 * D * c2)));
}

double CKRAVLatLongProj::MeridianArc(double phi) const {
    return MeridianArc(phi, std::sin(phi), std::cos(phi));
}

// Length along the meridian from the equator, in the unit of the semi-major axis and negative to
// the south; about 10001966 m to the pole of WGS 84. phi is in radians, and the sine and cosine
// must belong to it.
double CKRAVLatLongProj::MeridianArc(double phi, double sinPhi, double cosPhi) const {
    const double e2 = m_e2, e4 = e2 * e2, e6 = e4 * e2;
    // sin 2phi, 4phi and 6phi from the sine and cosine of phi instead of three more sines.
    const double s2 = 2.0 * sinPhi * cosPhi;
    const double c2 = cosPhi * cosPhi - sinPhi * sinPhi;
    const double s4 = 2.0 * s2 * c2;
    // From sin 3t = 3 sin t - 4 sin^3 t with t = 2 phi.
    const double s6 = s2 * (3.0 - 4.0 * s2 * s2);
    return m_a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
                  (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * s2 +
                  (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * s4 - (35.0 * e6 / 3072.0) * s6);
}

// Direction from point 2 to point 1 in degrees, clockwise from north; 0 when the points coincide.
// The axes are handled first, which also keeps dN = 0 out of the division.
double CKRAVLatLongProj::GridAzimuth(double e1, double n1, double e2, double n2) const {
    const double dE = e1 - e2;
    const double dN = n1 - n2;
    if (dE == 0.0)
        return dN >= 0.0 ? 0.0 : 180.0;
    if (dN == 0.0)
        return dE > 0.0 ? 90.0 : 270.0;
    const double t = std::atan(dE / dN) * krav::kRadToDeg;
    // The arctangent cannot tell opposite directions apart. dE = 1, dN = -1 gives -45 and so 135;
    // dE = -1, dN = 1 also gives -45 but ends at 315.
    if (dN < 0.0)
        return t + 180.0;
    if (dE < 0.0)
        return t + 360.0;
    return t;
}

double HalfSumOfProducts(double a, double b, double c, double d) {
    return 0.5 * (a * b + c * d);
}

// Takes the short way round: from 179 to -179 degrees the difference is -358, which becomes 2. One
// turn is corrected at most, which is enough when both longitudes lie within half a turn of zero.
double NormalizeLongitudeDifference(double lambda, double lambda0) {
    const double pi = krav::Pi();
    double d = lambda - lambda0;
    if (d < -pi)
        d += 2.0 * pi;
    else if (d > pi)
        d -= 2.0 * pi;
    return d;
}
