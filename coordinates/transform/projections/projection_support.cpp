#include "coordinates/transform/projections/projection_support.h"

#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/projections/cassini_soldner.h"
#include "coordinates/transform/projections/eov.h"
#include "coordinates/transform/projections/hotine_oblique_mercator.h"
#include "coordinates/transform/projections/krovak.h"
#include "coordinates/transform/projections/oblique_mercator_83.h"
#include "coordinates/transform/projections/stereographic.h"

#include <algorithm>
#include <cmath>

namespace krav {

int StartProjection(CKRAVLatLongProj& projection, const CS_CoordinateSystem* system,
                    const KRAVParameterRequest* requests, int count) {
    if (system == nullptr || system->GetSystemType() != TULM_ST_PROJECTED)
        return 0;
    const CS_GeographicCoordinateSystem* geographic =
        static_cast<const CS_ProjectedCoordinateSystem*>(system)->GetGeographicCoordinateSystem();
    if (geographic == nullptr || !projection.CKRAVLatLongProj::Initialize(geographic))
        return 0;
    return projection.ReadParameters(system, requests, count);
}

bool HasParameter(const CS_CoordinateSystem* system, const wchar_t* name) {
    if (system == nullptr || system->GetSystemType() != TULM_ST_PROJECTED)
        return false;
    const CS_Projection* projection = static_cast<const CS_ProjectedCoordinateSystem*>(system)->GetProjection();
    return projection != nullptr && projection->GetParameter(name) != nullptr;
}

void ConformalSeries::Init(double e2) {
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    a2 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
    a4 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
    a6 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
    a8 = 0.026531498015873015 * e8;
}

double ConformalSeries::Latitude(double chi) const {
    return chi + a2 * std::sin(2.0 * chi) + a4 * std::sin(4.0 * chi) + a6 * std::sin(6.0 * chi) +
           a8 * std::sin(8.0 * chi);
}

double TangentFromConformalTangent(double taup, double e) {
    const double e2 = e * e, e2m = 1.0 - e2;
    // Far from the equator tau / taup tends to exp(e atanh e), near it to 1 / (1 - e^2).
    double tau = std::fabs(taup) > 70.0 ? taup * std::exp(e * std::atanh(e)) : taup / e2m;
    // Newton's steps square the error; one below 1.5e-9 (relative past 1) leaves none to round.
    const double tolerance = 1.5e-9 * std::max(1.0, std::fabs(taup));
    // Past 1e8 the start is exact to rounding, and the latitude pi/2 less 1e-8 at most.
    for (int step = 0; step < 8 && std::fabs(tau) < 1e8; ++step) {
        const double tau1 = std::sqrt(1.0 + tau * tau);
        const double sigma = std::sinh(e * std::atanh(e * tau / tau1));
        const double taupOfTau = std::sqrt(1.0 + sigma * sigma) * tau - sigma * tau1;
        // d taup / d tau = (1 - e^2) sqrt(1 + taup^2) sqrt(1 + tau^2) / (1 + (1 - e^2) tau^2)
        const double dtau =
            (taup - taupOfTau) * (1.0 + e2m * tau * tau) / (e2m * tau1 * std::sqrt(1.0 + taupOfTau * taupOfTau));
        tau += dtau;
        if (!(std::fabs(dtau) >= tolerance))
            break;
    }
    return tau;
}

} // namespace krav

bool KRAVGridProjection::ConvertsWithoutLibraryState() const {
    // A class joins the list only when nothing of its conversions is library-wide: no grid, table
    // or lazily loaded data.
    static const CKRAVRuntimeClass* const kOwnStateOnly[] = {
        KRAV_RUNTIME_CLASS(KRAVCassiniSoldner),      KRAV_RUNTIME_CLASS(KRAVObliqueMercatorHD72),
        KRAV_RUNTIME_CLASS(CTHotineObliqueMercator), KRAV_RUNTIME_CLASS(KRAVObliqueMercator),
        KRAV_RUNTIME_CLASS(CKRAVObliqueConicConformal), KRAV_RUNTIME_CLASS(CTObliqueMercator),
        KRAV_RUNTIME_CLASS(CTStereographic),
    };
    const CKRAVRuntimeClass* own = GetRuntimeClass();
    for (const CKRAVRuntimeClass* listed : kOwnStateOnly)
        if (own == listed)
            return m_ntv2 == nullptr && DatumIsSelfContained();
    return false;
}

void KRAVGridProjection::TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) {
    krav::GridFromWGS84(*this, wgs84, grid);
}

void KRAVGridProjection::TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) {
    krav::GridIntoWGS84(*this, grid, wgs84);
}
