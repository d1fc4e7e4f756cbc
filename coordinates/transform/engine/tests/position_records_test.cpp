/*
 * Checks position records: the coordinates they start with, how a result slot pairs its value with
 * a set flag, and what survives when one record is merged into or assigned to another. A result
 * that was not set reads as 0.0, so the flag from Got is what tells it apart from a result that is
 * really zero.
 */
#include "coordinates/transform/engine/geo_pos.h"

#include <gtest/gtest.h>

namespace {

TEST(CKRAVGeoPos, default_is_a_point_on_the_equator_not_the_centre) {
    const CKRAVGeoPos position;
    EXPECT_EQ(position.x, 6378137.0);
    EXPECT_EQ(position.y, 0.0);
    EXPECT_EQ(position.z, 0.0);
    const CKRAVGeoPosTrans record;
    EXPECT_EQ(record.x, 6378137.0);
    for (int i = 0; i < KRAV_RESULT_COUNT; ++i)
        EXPECT_EQ(record.Got(i), 0) << i;
}

TEST(CKRAVGeoPosTrans, results_are_set_read_and_reset_one_index_at_a_time) {
    CKRAVGeoPosTrans record;
    EXPECT_EQ(record.Get(KRAV_DATUM_GRID_MISSED), 0.0);
    record.Set(KRAV_DATUM_GRID_MISSED, 1.0);
    EXPECT_EQ(record.Got(KRAV_DATUM_GRID_MISSED), 1);
    EXPECT_EQ(record.Get(KRAV_DATUM_GRID_MISSED), 1.0);
    EXPECT_EQ(record.Got(KRAV_COARSE_GEOID_USED), 0);
    record.ResetIntermediateResults();
    EXPECT_EQ(record.Got(KRAV_DATUM_GRID_MISSED), 0);
    EXPECT_EQ(record.Get(KRAV_DATUM_GRID_MISSED), 0.0);
}

TEST(CKRAVGeoPosTrans, merging_and_assigning_a_position_keep_what_the_source_did_not_set) {
    CKRAVGeoPosTrans target(1.0, 2.0, 3.0);
    target.Set(KRAV_CONVERGENCE, 0.25);
    target.Set(KRAV_POINT_SCALE, 0.5);
    CKRAVGeoPosTrans source;
    source.Set(KRAV_POINT_SCALE, 0.9996);
    // The merge goes by the source's flags: its point scale 0.9996 replaces 0.5, while its unset
    // convergence leaves the target's 0.25 standing.
    target.SetIntermediateResults(source);
    EXPECT_EQ(target.Get(KRAV_CONVERGENCE), 0.25);
    EXPECT_EQ(target.Get(KRAV_POINT_SCALE), 0.9996);
    EXPECT_EQ(target.Got(KRAV_GRID_EASTING), 0);

    // Assigning a plain position replaces the coordinates and leaves the results already in the
    // record.
    target = CKRAVGeoPos(7.0, 8.0, 9.0);
    EXPECT_EQ(target.x, 7.0);
    EXPECT_EQ(target.z, 9.0);
    EXPECT_EQ(target.Get(KRAV_CONVERGENCE), 0.25);
}

} // namespace
