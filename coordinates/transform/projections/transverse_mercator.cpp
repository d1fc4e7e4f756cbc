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
    CTTransverseMercator reference;
    int gridsOpen = 0;
};

Ggrs87State& Ggrs87() {
    static Ggrs87State* state = new Ggrs87State; // never released: the library keeps it to the end
    return *state;
}

} // namespace

int CTTransverseMercator::Initialize(const CS_CoordinateSystem* system) {
    if (system == nullptr || system->GetSystemType() != TULM_ST_PROJECTED)
        return 0;
    const CS_GeographicCoordinateSystem* geographic =
        static_cast<const CS_ProjectedCoordinateSystem*>(system)->GetGeographicCoordinateSystem();
    if (geographic == nullptr || !CKRAVLatLongProj::Initialize(geographic))
        return 0;

    double areaCode = 0.0, negativeEasting = 0.0;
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

    m_M0 = MeridianArc(m_latitudeOfOrigin);
    const double root = std::sqrt(1.0 - m_e2);
    m_e1 = (1.0 - root) / (1.0 + root);
    m_e1_2 = m_e1 * m_e1;
    m_e1_3 = m_e1_2 * m_e1;
    m_e1_4 = m_e1_2 * m_e1_2;

    // Without the System 34/45 tables refuse the system rather than give plain transverse Mercator
    // coordinates that look like System 34 ones.
    if (isSystem34 && !krav::LoadSystem34Tables())
        return 0;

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

bool CTTransverseMercator::ConvertsWithoutLibraryState() const {
    return GetRuntimeClass() == KRAV_RUNTIME_CLASS(CTTransverseMercator) &&
           (m_variant == KRAV_TM_PLAIN || m_variant == KRAV_TM_OSTN02) && m_ntv2 == nullptr && DatumIsSelfContained();
}

void CTTransverseMercator::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double phi = geodetic.x;
    double S, C;
    SinCosLatitude(phi, S, C);
    const double M = MeridianArc(phi, S, C);
    const double k0 = m_scaleFactor;
    double x, y;
    if (std::fabs(std::fabs(phi) - krav::kHalfPi) <= 1e-11) {
        x = 0.0;
        y = k0 * (M - m_M0);
        m_convergence = 0.0;
        m_scale = k0;
    } else {
        const double tanPhi = S / C;
        const double T = tanPhi * tanPhi;
        const double eta2 = m_ep2 * C * C;
        const double eta4 = eta2 * eta2;
        const double l = NormalizeLongitudeDifference(geodetic.y, m_centralMeridian);
        const double A = l * C;
        const double A2 = A * A, A3 = A2 * A, A4 = A2 * A2, A5 = A4 * A, A6 = A4 * A2;
        const double N = m_a / std::sqrt(1.0 - m_e2 * S * S);
        x = k0 * N *
            (A + (1.0 - T + eta2) * A3 / 6.0 + (5.0 - 18.0 * T + T * T + 72.0 * eta2 - 58.0 * m_ep2) * A5 / 120.0);
        y = k0 * (M - m_M0 +
                  N * tanPhi *
                      (A2 / 2.0 + (5.0 - T + 9.0 * eta2 + 4.0 * eta4) * A4 / 24.0 +
                       (61.0 - 58.0 * T + T * T + 600.0 * eta2 - 330.0 * m_ep2) * A6 / 720.0));
        m_scale = k0 * (1.0 + (1.0 + eta2) * A2 / 2.0 +
                        (5.0 - 4.0 * T + 42.0 * eta2 + 13.0 * eta4 - 28.0 * m_ep2) * A4 / 24.0 +
                        (61.0 - 148.0 * T + 16.0 * T * T) * A6 / 720.0);
        m_convergence = krav::kRadToDeg * l * S *
                        (1.0 + A2 * ((1.0 + 3.0 * eta2 + 2.0 * eta4) / 3.0 + (2.0 * C * C - S * S) * l * l / 15.0));
    }
    StoreGridFactors();
    grid.x = x + m_falseEasting;
    grid.y = y + m_falseNorthing;
    grid.z = geodetic.z;
}

void CTTransverseMercator::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double k0 = m_scaleFactor;
    const double xp = grid.x - m_falseEasting;
    const double yp = grid.y - m_falseNorthing;
    const double M = yp / k0 + m_M0;
    const double e2 = m_e2, e4 = e2 * e2, e6 = e4 * e2;
    const double mu = M / (m_a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
    // sin 4mu, 6mu and 8mu by the angle-sum rules from sin 2mu and cos 2mu.
    const double s2 = std::sin(2.0 * mu), c2 = std::cos(2.0 * mu);
    const double s4 = 2.0 * s2 * c2, c4 = 1.0 - 2.0 * s2 * s2;
    const double s6 = s4 * c2 + c4 * s2;
    const double s8 = 2.0 * s4 * c4;
    const double phi1 = mu + (3.0 * m_e1 / 2.0 - 27.0 * m_e1_3 / 32.0) * s2 +
                        (21.0 * m_e1_2 / 16.0 - 55.0 * m_e1_4 / 32.0) * s4 + (151.0 * m_e1_3 / 96.0) * s6 +
                        (1097.0 * m_e1_4 / 512.0) * s8;
    if (std::fabs(std::fabs(phi1) - krav::kHalfPi) <= 1e-11) {
        geodetic.x = yp <= 0.0 ? -krav::kHalfPi : krav::kHalfPi;
        geodetic.y = m_centralMeridian;
        m_convergence = 0.0;
        m_scale = k0;
        StoreGridFactors();
        geodetic.z = grid.z;
        return;
    }
    const double cos1 = std::cos(phi1);
    const double sin1 = std::sin(phi1);
    const double tan1 = sin1 / cos1;
    const double C1 = m_ep2 * cos1 * cos1;
    const double T1 = tan1 * tan1;
    const double w2 = 1.0 - e2 * sin1 * sin1;
    const double N1 = m_a / std::sqrt(w2);
    const double R1 = m_a * (1.0 - e2) / (w2 * std::sqrt(w2));
    const double D = xp / (N1 * k0);
    const double D2 = D * D, D3 = D2 * D, D4 = D2 * D2, D5 = D4 * D, D6 = D4 * D2;
    const double phi =
        phi1 - (N1 * tan1 / R1) *
                   (D2 / 2.0 - (5.0 + 3.0 * T1 + 10.0 * C1 - 4.0 * C1 * C1 - 9.0 * m_ep2) * D4 / 24.0 +
                    (61.0 + 90.0 * T1 + 298.0 * C1 + 45.0 * T1 * T1 - 252.0 * m_ep2 - 3.0 * C1 * C1) * D6 / 720.0);
    const double lambda =
        m_centralMeridian + (D - (1.0 + 2.0 * T1 + C1) * D3 / 6.0 +
                             (5.0 - 2.0 * C1 + 28.0 * T1 - 3.0 * C1 * C1 + 8.0 * m_ep2 + 24.0 * T1 * T1) * D5 / 120.0) /
                                cos1;
    const double C = std::cos(phi);
    const double S = std::sin(phi);
    const double N = m_a / std::sqrt(1.0 - e2 * S * S);
    m_scale = k0 * (1.0 + (1.0 + m_ep2 * m_ep2 * C * C) * xp * xp / (2.0 * k0 * k0 * N * N));
    const double l = lambda - m_centralMeridian;
    const double A2 = l * l * C * C;
    const double eta2 = m_ep2 * C * C;
    const double eta4 = eta2 * eta2;
    m_convergence = krav::kRadToDeg * l * S *
                    (1.0 + A2 * ((1.0 + 3.0 * eta2 + 2.0 * eta4) / 3.0 + (2.0 * C * C - S * S) * l * l / 15.0));
    StoreGridFactors();
    geodetic.x = phi;
    geodetic.y = lambda;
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
    SetResult(KRAV_GRID_EASTING, grid.x);
    SetResult(KRAV_GRID_NORTHING, grid.y);
}

void CTTransverseMercator::TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) {
    CKRAVGeoPos geodetic, input = grid;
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
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 1.0);
    CKRAVGeoPos reference;
    double dE = 0.0, dN = 0.0;
    if (!Ggrs87Corrections(wgs84, reference, dE, dN))
        return;
    grid.x += dE;
    grid.y += dN;
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 0.0);
    CKRAVGeoPos corrected;
    Inverse(grid, corrected);
    SetResult(KRAV_LOCAL_LATITUDE, corrected.x);
    SetResult(KRAV_LOCAL_LONGITUDE, corrected.y);
}

void CTTransverseMercator::ApplyGgrs87Into(CKRAVGeoPos& wgs84) {
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 1.0);
    CKRAVGeoPos reference;
    double dE = 0.0, dN = 0.0;
    if (!Ggrs87Corrections(wgs84, reference, dE, dN))
        return;
    reference.x -= dE;
    reference.y -= dN;
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 0.0);
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    Ggrs87().reference.TransIntoWGS84(reference, wgs84);
}
