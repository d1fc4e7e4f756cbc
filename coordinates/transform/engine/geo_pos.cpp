/*
 * Merges intermediate results into a position record from a projection object or another record.
 * Entries the source has not set are skipped, so successive merges accumulate; a null projection
 * changes nothing.
 */
#include "coordinates/transform/engine/geo_pos.h"

#include "coordinates/transform/engine/projection.h"

void CKRAVGeoPosTrans::SetIntermediateResults(CKRAVProjection* projection) {
    if (projection == nullptr)
        return;
    for (int i = 0; i < KRAV_RESULT_COUNT; ++i) {
        if (projection->m_got[i]) {
            value[i] = projection->m_value[i];
            got[i] = 1;
        }
    }
}

void CKRAVGeoPosTrans::SetIntermediateResults(const CKRAVGeoPosTrans& other) {
    for (int i = 0; i < KRAV_RESULT_COUNT; ++i) {
        if (other.got[i]) {
            value[i] = other.value[i];
            got[i] = 1;
        }
    }
}
