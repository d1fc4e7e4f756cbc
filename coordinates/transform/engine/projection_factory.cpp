#include "coordinates/transform/engine/projection_factory.h"

#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/projections/transverse_mercator.h"

namespace krav {

namespace {
struct ProjectionRow {
    int kind;
    const CKRAVRuntimeClass* runtimeClass;
    int variant;
};

// Add a row when a projection class joins the library.
const ProjectionRow kProjections[] = {
    {EPT_TRANSVERSE_MERCATOR, KRAV_RUNTIME_CLASS(CTTransverseMercator), KRAV_TM_PLAIN},
    {EPT_TRANSVERSE_MERCATOR_OSTN02, KRAV_RUNTIME_CLASS(CTTransverseMercator), KRAV_TM_OSTN02},
    {EPT_TRANSVERSE_MERCATOR_34, KRAV_RUNTIME_CLASS(CTTransverseMercator), KRAV_TM_SYSTEM34},
    {EPT_TRANSVERSE_MERCATOR_GGRS87, KRAV_RUNTIME_CLASS(CTTransverseMercator), KRAV_TM_GGRS87},
};
} // namespace

CKRAVProjection* CreateProjectionForKind(int kind)
{
    for (const ProjectionRow& row : kProjections) {
        if (row.kind != kind)
            continue;
        auto* projection = static_cast<CKRAVProjection*>(row.runtimeClass->CreateObject());
        if (projection != nullptr)
            projection->m_variant = row.variant;
        return projection;
    }
    return nullptr;
}

} // namespace krav
