/*
 * Picks the datum by the system's type, following fitted systems down to the system they stand on.
 */
#include "app/coordsys/horizontal_datum.h"

#include "coordinates/objects/tulm.h"

const CS_HorizontalDatum* HorizontalDatumOf(const CS_CoordinateSystem* horizontal) {
    switch (CS_CoordinateSystem::GetSafeSystemType(horizontal)) {
    case TULM_ST_GEOGRAPHIC:
    case TULM_ST_PROJECTED:
        return static_cast<const CS_HorizontalCoordinateSystem*>(horizontal)->GetHorizontalDatum();
    case TULM_ST_GEOCENTRIC:
        return static_cast<const CS_GeocentricCoordinateSystem*>(horizontal)->GetHorizontalDatum();
    case TULM_ST_FITTED_HORIZONTAL:
        // Recursion, because the base can itself be fitted: each call peels one layer until
        // another type answers.
        return HorizontalDatumOf(static_cast<const CS_FittedCoordinateSystem*>(horizontal)->GetBaseCoordinateSystem());
    default:
        return nullptr;
    }
}
