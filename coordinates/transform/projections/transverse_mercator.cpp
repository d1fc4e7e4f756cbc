/*
 * Projects geodetic positions to a transverse Mercator grid and back with a series for the
 * ellipsoid, and adds the corrections of the GGRS87 and System 34 variants. Initialize must
 * succeed first: it reads the parameters and prepares the series and the origin's meridian arc
 * that Forward and Inverse use. TransFromWGS84 shifts the datum, projects and then corrects;
 * TransIntoWGS84 takes System 34 off before unprojecting but applies GGRS87 at the end. Forward
 * and Inverse also store convergence and scale in the object. GGRS87 objects share one reference
 * projection and one pair of grids, used under the library lock.
 */
#include "coordinates/transform/projections/transverse_mercator.h"

#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "coordinates/transform/projections/system34_transform.h"

#include <cmath>
#include <memory>

KRAV_IMPLEMENT_DYNCREATE(CTTransverseMercator, CKRAVLatLongProj)

namespace {

// The reference projection of the GGRS87 variant: the grids are indexed by its coordinates.
const wchar_t* const kGgrs87ReferenceWkt =
    L"PROJCS[\"\",GEOGCS[\"\",DATUM[\"HTRS07\",SPHEROID[\"GRS 1980\",6378137,298.257222101],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Radians\",1],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",24],PARAMETER[\"scale_factor\",0.9996],"
    L"PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",-2000000],UNIT[\"Meters\",1],"
    L"AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

// Library-wide state of the GGRS87 variant, created once and kept for the life of the library;
// guarded by the library lock.
struct Ggrs87State {
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* referenceSystem = nullptr;
    // Has to be of a variant other than GGRS87: such an object would come back to
    // Ggrs87Corrections from its own TransFromWGS84 and never end.
    CTTransverseMercator reference;
    // Stays 0 until the grids have been opened. While it is 0, each Initialize of a GGRS87 system
    // tries again, and conversions go without corrections.
    int gridsOpen = 0;
};

// The static makes the first call create the state exactly once, even with several threads. It
// does not protect the contents: callers take the library lock before they touch them.
Ggrs87State& Ggrs87() {
    static Ggrs87State* state = new Ggrs87State; // never released: the library keeps it to the end
    return *state;
}

} // namespace

// Returns 1 when the system can be used and 0 when it is refused. On a refusal some members may
// already be overwritten, so the object must not be used for conversions.
int CTTransverseMercator::Initialize(const CS_CoordinateSystem* system) {
    // The type has to be checked before the cast below, which does not check anything itself.
    if (system == nullptr || system->GetSystemType() != TULM_ST_PROJECTED)
        return 0;
    const CS_GeographicCoordinateSystem* geographic =
        static_cast<const CS_ProjectedCoordinateSystem*>(system)->GetGeographicCoordinateSystem();
    if (geographic == nullptr || !CKRAVLatLongProj::Initialize(geographic))
        return 0;

    double areaCode = 0.0, negativeEasting = 0.0;
    // The order matters: the two parameters only System 34 has come first, so the other variants
    // can skip them by starting two entries later and reading five instead of seven. An entry
    // added here changes both the offset and the counts.
    const KRAVParameterRequest system34[] = {
        {L"denmark_area", &areaCode, 1.0},
        {L"negative_easting", &negativeEasting, 1.0},
        {L"latitude_of_origin", &m_latitudeOfOrigin, krav::kDegToRad},
        {L"central_meridian", &m_centralMeridian, krav::kDegToRad},
        {L"scale_factor", &m_scaleFactor, 1.0},
        {L"false_easting", &m_falseEasting, 1.0},
        {L"false_northing", &m_falseNorthing, 1.0},
    };
    const bool isSystem34 = m_variant == KRAV_TM_SYSTEM34;
    const KRAVParameterRequest* requests = isSystem34 ? system34 : system34 + 2;
    if (!ReadParameters(system, requests, isSystem34 ? 7 : 5))
        return 0;
    m_areaCode = static_cast<int>(areaCode);
    m_negativeEasting = static_cast<int>(negativeEasting);

    m_series.Init(m_a, m_f);
    double xi0, eta0, gamma0, k00;
    // Projects the origin's latitude on the central meridian, where the longitude difference has
    // sine 0 and cosine 1. Only xi0 is used. The series must have been set up for the ellipsoid
    // before this.
    m_series.Forward(m_latitudeOfOrigin, std::sin(m_latitudeOfOrigin), std::cos(m_latitudeOfOrigin), 0.0, 1.0, xi0,
                     eta0, gamma0, k00);
    m_sinCentralMeridian = std::sin(m_centralMeridian);
    m_cosCentralMeridian = std::cos(m_centralMeridian);
    // The meridian arc from the equator to the origin's latitude, not yet scaled: 3320113.398 m
    // for 30 degrees on GRS 1980. Forward and Inverse multiply it by the scale factor.
    m_M0 = m_series.RectifyingRadius() * xi0;

    // Without the System 34/45 tables refuse the system rather than give plain transverse Mercator
    // coordinates that look like System 34 ones.
    if (isSystem34 && !krav::LoadSystem34Tables())
        return 0;

    // Missing grids do not refuse the system, unlike missing System 34 tables: it starts, gives
    // plain coordinates and reports the correction as missed for each position.
    if (m_variant == KRAV_TM_GGRS87) {
        std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
        Ggrs87State& state = Ggrs87();
        if (!state.gridsOpen) {
            if (state.referenceSystem == nullptr)
                state.referenceSystem = state.factory.CreateFromWKT(kGgrs87ReferenceWkt);
            if (state.referenceSystem != nullptr && state.reference.Initialize(state.referenceSystem))
                state.gridsOpen = krav::Ggrs87Grids().Open();
        }
    }
    return 1;
}

// True only for this exact class, as a derived one may use more. GGRS87 is left out because it
// converts through the shared reference projection, and System 34 because it depends on the loaded
// tables.
bool CTTransverseMercator::ConvertsWithoutLibraryState() const {
    return GetRuntimeClass() == KRAV_RUNTIME_CLASS(CTTransverseMercator) &&
           (m_variant == KRAV_TM_PLAIN || m_variant == KRAV_TM_OSTN02) && m_ntv2 == nullptr && DatumIsSelfContained();
}

// Takes latitude in x and longitude in y, in radians, and gives easting in x and northing in y.
// The height passes through.
void CTTransverseMercator::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double phi = geodetic.x;
    const double k0 = m_scaleFactor;
    const double kA = k0 * m_series.RectifyingRadius();
    double S, C;
    SinCosLatitude(phi, S, C);
    double x, y;
    // Within 1e-11 radians, less than a tenth of a millimetre on the ground, the point counts as
    // the pole. Longitude has no meaning there, so the point goes on the central meridian, with
    // zero convergence and the central scale.
    if (std::fabs(std::fabs(phi) - krav::kHalfPi) <= 1e-11) {
        x = 0.0;
        y = (phi < 0.0 ? -kA : kA) * krav::kHalfPi - k0 * m_M0;
        m_convergence = 0.0;
        m_scale = k0;
    } else {
        // sin and cos of lambda - lambda0 from those of lambda, which the geocentric step has kept.
        double sinLambda, cosLambda;
        SinCosLongitude(geodetic.y, sinLambda, cosLambda);
        // Sine and cosine of a difference of angles. Longitudes a full turn apart, such as 205 and
        // -155 degrees, give the same values, so the difference needs no wrapping into range.
        const double sinL = sinLambda * m_cosCentralMeridian - cosLambda * m_sinCentralMeridian;
        const double cosL = cosLambda * m_cosCentralMeridian + sinLambda * m_sinCentralMeridian;
        double xi, eta, gamma, k;
        m_series.Forward(phi, S, C, sinL, cosL, xi, eta, gamma, k);
        x = kA * eta;
        y = kA * xi - k0 * m_M0;
        m_convergence = krav::kRadToDeg * gamma;
        m_scale = k0 * k;
    }
    // Comes after both branches because it passes on the convergence and scale they have just set.
    StoreGridFactors();
    grid.x = x + m_falseEasting;
    grid.y = y + m_falseNorthing;
    grid.z = geodetic.z;
}

void CTTransverseMercator::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double k0 = m_scaleFactor;
    const double kA = k0 * m_series.RectifyingRadius();
    // Undoes Forward's offsets in reverse. For the north pole in the tests, 4679179.590 + 2000000
    // + 3318785.352 = 9997964.943, which divided by kA is half of pi.
    const double xi = (grid.y - m_falseNorthing + k0 * m_M0) / kA;
    const double eta = (grid.x - m_falseEasting) / kA;
    double phi, l, gamma, k;
    m_series.Inverse(xi, eta, phi, l, gamma, k);
    // The same limit as in Forward. The latitude is set to the pole itself and the longitude
    // offset to zero, since the series cannot give a meaningful longitude there.
    if (std::fabs(std::fabs(phi) - krav::kHalfPi) <= 1e-11) {
        phi = phi < 0.0 ? -krav::kHalfPi : krav::kHalfPi;
        l = 0.0;
        gamma = 0.0;
        k = 1.0;
    }
    m_convergence = krav::kRadToDeg * gamma;
    m_scale = k0 * k;
    StoreGridFactors();
    geodetic.x = phi;
    // The sum is not brought back into a range of one turn, so it can pass 180 degrees when the
    // central meridian is far from zero.
    geodetic.y = m_centralMeridian + l;
    geodetic.z = grid.z;
}

void CTTransverseMercator::TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) {
    CKRAVGeoPos geodetic;
    CKRAVLatLongProj::TransFromWGS84(wgs84, geodetic);
    Forward(geodetic, grid);
    grid.z = geodetic.z;
    if (m_variant == KRAV_TM_GGRS87)
        ApplyGgrs87From(wgs84, grid);
    if (m_variant == KRAV_TM_SYSTEM34)
        krav::System34FromGrid(*this, m_areaCode, m_negativeEasting, grid);
    // Stored after the variants' steps, so these results are the final coordinates and not the
    // plain projection.
    SetResult(KRAV_GRID_EASTING, grid.x);
    SetResult(KRAV_GRID_NORTHING, grid.y);
}

void CTTransverseMercator::TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) {
    CKRAVGeoPos geodetic, input = grid;
    // The polynomials must be undone first, because Inverse expects transverse Mercator
    // coordinates. They work on a copy, as the caller's grid position is constant.
    if (m_variant == KRAV_TM_SYSTEM34)
        krav::System34IntoGrid(m_areaCode, m_negativeEasting, input);
    Inverse(input, geodetic);
    geodetic.z = grid.z;
    CKRAVLatLongProj::TransIntoWGS84(geodetic, wgs84);
    if (m_variant == KRAV_TM_GGRS87)
        ApplyGgrs87Into(wgs84);
}

// The GGRS87 corrections at a WGS 84 position: its reference-projection coordinates and the
// easting and northing corrections there. False without grids or outside either grid.
bool CTTransverseMercator::Ggrs87Corrections(const CKRAVGeoPos& wgs84, CKRAVGeoPos& reference, double& dE, double& dN) {
    // The lock covers the conversion as well as the grid lookups: the shared reference projection
    // changes its stored factors and results with each position.
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    Ggrs87State& state = Ggrs87();
    if (!state.gridsOpen)
        return false;
    state.reference.TransFromWGS84(wgs84, reference);
    int eastingFound = 0, northingFound = 0;
    dE = krav::Ggrs87Grids().m_dE.Interpolate(reference.x, reference.y, eastingFound);
    dN = krav::Ggrs87Grids().m_dN.Interpolate(reference.x, reference.y, northingFound);
    return eastingFound && northingFound;
}

void CTTransverseMercator::ApplyGgrs87From(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) {
    // Set to missed first, so that the early return below leaves the right answer. Only a
    // correction really applied clears it.
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 1.0);
    CKRAVGeoPos reference;
    double dE = 0.0, dN = 0.0;
    if (!Ggrs87Corrections(wgs84, reference, dE, dN))
        return;
    grid.x += dE;
    grid.y += dN;
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 0.0);
    CKRAVGeoPos corrected;
    // Unprojects the corrected coordinates so that the local latitude and longitude belong to the
    // grid position returned. This also replaces the convergence and scale by those at the
    // corrected point.
    Inverse(grid, corrected);
    SetResult(KRAV_LOCAL_LATITUDE, corrected.x);
    SetResult(KRAV_LOCAL_LONGITUDE, corrected.y);
}

// On entry the position comes from the uncorrected way back. The corrections are looked up there
// once, without iteration, and subtracted in the reference projection. Without a correction the
// position stays as it is.
void CTTransverseMercator::ApplyGgrs87Into(CKRAVGeoPos& wgs84) {
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 1.0);
    CKRAVGeoPos reference;
    double dE = 0.0, dN = 0.0;
    if (!Ggrs87Corrections(wgs84, reference, dE, dN))
        return;
    reference.x -= dE;
    reference.y -= dN;
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 0.0);
    // Ggrs87Corrections has given up its own lock on returning, so the shared projection has to be
    // locked again for this conversion.
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    Ggrs87().reference.TransIntoWGS84(reference, wgs84);
}
