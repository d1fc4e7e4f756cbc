/*
 * Turns a projection kind into a new projection object by searching a constant table. The matching
 * row supplies a run-time class record, whose create function makes the object, and a variant
 * code, which is stored in the object before it is handed back. Several kinds can share one class
 * and differ by that code alone. The table is never written to, so a lookup leaves no state behind
 * and calls may come in any order.
 */
#include "coordinates/transform/engine/projection_factory.h"

#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/projections/cassini_soldner.h"
#include "coordinates/transform/projections/double_stereo.h"
#include "coordinates/transform/projections/eov.h"
#include "coordinates/transform/projections/ground_system.h"
#include "coordinates/transform/projections/hotine_oblique_mercator.h"
#include "coordinates/transform/projections/krovak.h"
#include "coordinates/transform/projections/lambert_conic.h"
#include "coordinates/transform/projections/oblique_mercator_83.h"
#include "coordinates/transform/projections/state_plane_27.h"
#include "coordinates/transform/projections/stereographic.h"
#include "coordinates/transform/projections/transverse_mercator.h"
#include "coordinates/transform/projections/transverse_mercator_27.h"

namespace krav {

namespace {
// Ties a kind to the class that carries it out. For example, EPT_OBLIQUE_STEREOGRAPHIC_RD2004
// yields a CTDoubleStereo with m_variant set to KRAV_DS_RD2004.
struct ProjectionRow {
    // The search key. It must be unique in the table, since the search stops at the first match
    // and a second row would never be reached.
    int kind;
    // Points at the class's static record, which is not owned here.
    const CKRAVRuntimeClass* runtimeClass;
    // Tells apart the kinds that share a class, as with CTTransverseMercator and CTDoubleStereo.
    // Rows whose class appears once carry 0.
    int variant;
};

// Add a row when a projection class joins the library.
const ProjectionRow kProjections[] = {
    {EPT_TRANSVERSE_MERCATOR, KRAV_RUNTIME_CLASS(CTTransverseMercator), KRAV_TM_PLAIN},
    {EPT_TRANSVERSE_MERCATOR_OSTN02, KRAV_RUNTIME_CLASS(CTTransverseMercator), KRAV_TM_OSTN02},
    {EPT_TRANSVERSE_MERCATOR_34, KRAV_RUNTIME_CLASS(CTTransverseMercator), KRAV_TM_SYSTEM34},
    {EPT_TRANSVERSE_MERCATOR_GGRS87, KRAV_RUNTIME_CLASS(CTTransverseMercator), KRAV_TM_GGRS87},
    {EPT_LAMBERT_CONFORMAL_CONIC_1SP, KRAV_RUNTIME_CLASS(CKRAVLambert1P), 0},
    {EPT_LAMBERT_CONFORMAL_CONIC_2SP, KRAV_RUNTIME_CLASS(CKRAVLambert2P), 0},
    {EPT_OBLIQUE_MERCATOR_83, KRAV_RUNTIME_CLASS(CTObliqueMercator), 0},
    {EPT_OBLIQUE_STEREOGRAPHIC, KRAV_RUNTIME_CLASS(CTDoubleStereo), KRAV_DS_PLAIN},
    {EPT_HOTINE_OBLIQUE_MERCATOR, KRAV_RUNTIME_CLASS(CTHotineObliqueMercator), 0},
    {EPT_STEREOGRAPHIC, KRAV_RUNTIME_CLASS(CTStereographic), 0},
    {EPT_LAMBERT_CONFORMAL_CONIC_27, KRAV_RUNTIME_CLASS(CTLambertConic27), 0},
    {EPT_TRANSVERSE_MERCATOR_27, KRAV_RUNTIME_CLASS(CTTransverseMercator27), 0},
    {EPT_TRANSVERSE_MERCATOR_ALASKA_27, KRAV_RUNTIME_CLASS(CTTransverseMercatorForAlaska27), 0},
    {EPT_OBLIQUE_MERCATOR_27, KRAV_RUNTIME_CLASS(CTObligueMercator27), 0},
    {EPT_GROUND_SYSTEM, KRAV_RUNTIME_CLASS(CTGround), 0},
    {EPT_GROUND_SYSTEM_AZIMUTH, KRAV_RUNTIME_CLASS(CTGroundAzimuth), 0},
    {EPT_OBLIQUE_STEREOGRAPHIC_RD2000, KRAV_RUNTIME_CLASS(CTDoubleStereo), KRAV_DS_RD2000},
    {EPT_OBLIQUE_STEREOGRAPHIC_RD2004, KRAV_RUNTIME_CLASS(CTDoubleStereo), KRAV_DS_RD2004},
    {EPT_OBLIQUE_MERCATOR, KRAV_RUNTIME_CLASS(KRAVObliqueMercator), 0},
    {EPT_LAMBERT_CONFORMAL_CONIC_2SP_BELGIUM, KRAV_RUNTIME_CLASS(CKRAVLambert2PBelgium), 0},
    {EPT_CASSINI_SOLDNER, KRAV_RUNTIME_CLASS(KRAVCassiniSoldner), 0},
    {EPT_OBLIQUE_MERCATOR_HD72, KRAV_RUNTIME_CLASS(KRAVObliqueMercatorHD72), 0},
    {EPT_KROVAK, KRAV_RUNTIME_CLASS(CKRAVObliqueConicConformal), 0},
    {EPT_OBLIQUE_STEREOGRAPHIC_SP1930, KRAV_RUNTIME_CLASS(CTDoubleStereo), KRAV_DS_STEREO1930},
    {EPT_OBLIQUE_STEREOGRAPHIC_SP1970, KRAV_RUNTIME_CLASS(CTDoubleStereo), KRAV_DS_STEREO1970},
};
} // namespace

// The object comes from the class's create function, which allocates it with new, so the caller
// takes ownership.
CKRAVProjection* CreateProjectionForKind(int kind) {
    for (const ProjectionRow& row : kProjections) {
        if (row.kind != kind)
            continue;
        // The cast is unchecked: a class listed in the table must derive from CKRAVProjection, or
        // the write to m_variant below would go astray.
        auto* projection = static_cast<CKRAVProjection*>(row.runtimeClass->CreateObject());
        // A record without a create function, as KRAV_IMPLEMENT_DYNAMIC makes, yields null here,
        // and that null is passed on to the caller.
        if (projection != nullptr)
            projection->m_variant = row.variant;
        return projection;
    }
    return nullptr;
}

} // namespace krav
