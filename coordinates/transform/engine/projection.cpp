#include "coordinates/transform/engine/projection.h"

#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/wgs84.h"
#include "coordinates/transform/engine/zero_stores.h"

#include <cstring>
#include <vector>

KRAV_IMPLEMENT_DYNCREATE(CKRAVProjection, CKRAVObject)

CKRAVProjection::CKRAVProjection()
    : m_datumGridKind(KRAV_GRID_NONE), m_variant(0), m_convergence(0.0), m_scale(1.0), m_chainFrame(nullptr),
      m_chainEpoch(0.0), m_plateKind(-1), m_shiftMethod(KRAV_SHIFT_SEVEN_PARAMETERS), m_chainFallback(0) {
    m_datumName[0] = '\0';
    m_systemName[0] = '\0';
    // Every conversion through TransFromLGWGS84 clears the results first; start clean anyway so
    // that a record merged before any conversion takes nothing stale.
    std::memset(m_got, 0, sizeof m_got);
    std::memset(m_value, 0, sizeof m_value);
}

CKRAVProjection::~CKRAVProjection() {}

int CKRAVProjection::Initialize(const CS_CoordinateSystem*) {
    return 1;
}

void CKRAVProjection::TransIntoWGS84(const CKRAVGeoPos&, CKRAVGeoPos&) {}

void CKRAVProjection::TransFromWGS84(const CKRAVGeoPos&, CKRAVGeoPos&) {}

void CKRAVProjection::TransIntoLGWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84) {
    CKRAVGeoPos geocentric;
    m_intoForms.set = false;
    m_intoForms.geocentricSkipped = false;
    m_intoForms.longitudeOnly = false;
    m_intoForms.geographicOnly = true;
    TransIntoWGS84(local, geocentric);
    m_intoForms.geographicOnly = false;
    if (m_intoForms.longitudeOnly && m_intoForms.Holds(geocentric)) {
        // The longitude passed the datum step unchanged; the WGS 84 latitude and height are solved for.
        double latitude, height;
        krav::GeocentricToLatitudeAndHeight(6378137.0, 0.0066943799901413165, geocentric.x, geocentric.y, geocentric.z,
                                            latitude, height);
        wgs84 = CKRAVGeoPos(latitude, m_intoForms.geographic.y, height);
    } else if (m_intoForms.geocentricSkipped || m_intoForms.Holds(geocentric)) {
        // The longitude as the geocentric solution would give it, in (-pi, pi].
        wgs84 = m_intoForms.geographic;
        const double pi = krav::Pi();
        if (wgs84.y > pi)
            wgs84.y -= 2.0 * pi;
        else if (wgs84.y <= -pi)
            wgs84.y += 2.0 * pi;
    } else {
        _KRAVWGS84ToLGWGS84(&geocentric, &wgs84);
    }
    m_intoForms.set = false;
    m_intoForms.geocentricSkipped = false;
    m_intoForms.longitudeOnly = false;
}

void CKRAVProjection::TransFromLGWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local) {
    ClearResults();
    SetResult(KRAV_WGS84_LATITUDE, wgs84.x);
    SetResult(KRAV_WGS84_LONGITUDE, wgs84.y);
    SetResult(KRAV_WGS84_HEIGHT, wgs84.z);
    // WGS 84 geographic to geocentric (a = 6378137, e^2 = 0.0066943799901413165), with the
    // latitude's sine and cosine kept for the later steps.
    CKRAVGeoPos geocentric;
    double sinLat, cosLat, sinLon, cosLon;
    SinCosLatitude(wgs84.x, sinLat, cosLat);
    SinCosLongitude(wgs84.y, sinLon, cosLon);
    const double w = std::sqrt(1.0 - 0.0066943799901413165 * sinLat * sinLat);
    const double n = 6378137.0 / w;
    geocentric.x = (n + wgs84.z) * cosLat * cosLon;
    geocentric.y = (n + wgs84.z) * cosLat * sinLon;
    geocentric.z = ((1.0 - 0.0066943799901413165) * n + wgs84.z) * sinLat;
    SetResult(KRAV_WGS84_X, geocentric.x);
    SetResult(KRAV_WGS84_Y, geocentric.y);
    SetResult(KRAV_WGS84_Z, geocentric.z);
    if (m_chainFallback == 1)
        SetResult(KRAV_DATUM_GRID_MISSED, 1.0);
    m_fromForms.set = true;
    m_fromForms.geographic = wgs84;
    m_fromForms.geocentric = geocentric;
    m_fromForms.w = w;
    TransFromWGS84(geocentric, local);
    m_fromForms.set = false;
}

namespace {

// The parameters that give a longitude. The text counts them from the geographic system's prime
// meridian; the projections count longitudes from Greenwich, so they get the meridian added.
bool IsLongitudeParameter(const wchar_t* name) {
    return krav::EqualsNoCase(name, L"central_meridian") || krav::EqualsNoCase(name, L"longitude_of_center") ||
           krav::EqualsNoCase(name, L"longitude_of_origin");
}

// The prime meridian of a projected system's geographic system, radians east of Greenwich.
double PrimeMeridianOf(const CS_ProjectedCoordinateSystem& system) {
    const CS_GeographicCoordinateSystem* geographic = system.GetGeographicCoordinateSystem();
    const CS_PrimeMeridian* meridian = geographic != nullptr ? geographic->GetPrimeMeridian() : nullptr;
    return meridian != nullptr ? meridian->GetLongitude() : 0.0;
}

} // namespace

int CKRAVProjection::ReadParameters(const CS_CoordinateSystem* system, const KRAVParameterRequest* requests,
                                    int count) {
    if (system == nullptr || system->GetSystemType() != TULM_ST_PROJECTED)
        return count == 0 ? 1 : 0;
    const auto& projected = *static_cast<const CS_ProjectedCoordinateSystem*>(system);
    const CS_Projection* projection = projected.GetProjection();
    if (projection == nullptr)
        return count == 0 ? 1 : 0;
    const double primeMeridian = PrimeMeridianOf(projected);
    int matches = 0;
    std::vector<bool> found(static_cast<size_t>(count > 0 ? count : 0), false);
    const int parameters = projection->GetNumParameters();
    for (int i = 0; i < parameters; ++i) {
        const CS_ProjectionParameter* parameter = projection->GetParameter(i);
        if (parameter == nullptr)
            continue;
        for (int r = 0; r < count; ++r) {
            if (krav::EqualsNoCase(parameter->Name, requests[r].name)) {
                *requests[r].target = requests[r].factor * parameter->Value;
                // In the request's own unit: radians for the degree factor, degrees for 1.
                if (primeMeridian != 0.0 && IsLongitudeParameter(parameter->Name))
                    *requests[r].target += primeMeridian * (requests[r].factor / krav::kDegToRad);
                ++matches;
                found[static_cast<size_t>(r)] = true;
                break;
            }
        }
    }
    m_missingParameter = nullptr;
    for (int r = 0; r < count; ++r)
        if (!found[static_cast<size_t>(r)]) {
            m_missingParameter = requests[r].name;
            break;
        }
    return matches == count ? 1 : 0;
}

void CKRAVProjection::ClearResults() {
    // A conversion sets most of the results: the whole arrays in vector stores cost less than a
    // loop over the ones set.
    if (m_resultsSet != 0) {
        krav::ZeroArray(m_got);
        krav::ZeroArray(m_value);
    }
    m_resultsSet = 0;
}
