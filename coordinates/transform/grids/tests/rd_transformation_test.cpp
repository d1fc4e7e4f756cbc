/*
 * Checks the steps between RD plane coordinates, the Bessel ellipsoid and WGS84, and the
 * correction grids applied in the plane. Two kinds of latitude occur: RDToBesselGeographic returns
 * one on the sphere, BesselGeographicToRD takes one on the ellipsoid, and SphereLatitude and
 * EllipsoidLatitude convert between them. The projection and similarity steps work on an object
 * without grids, whereas ApplyCorrection and RemoveCorrection need a successful Open first, for
 * which CorrectionGrid builds the files.
 */
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/rd_transformation.h"
#include "coordinates/transform/grids/tests/grid_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kBesselA = 6377397.155;
constexpr double kBesselF = 0.003342773182174806;

// A correction grid of the RD layout whose node at (x, y) holds value(x, y) metres.
std::string CorrectionGrid(const std::function<float(double x, double y)>& value) {
    grid_test::Bytes b;
    // Nodes start at byte 56 and run row by row from the south, west to east within a row. Row
    // 112, column 108 is the node at (100000, 400000).
    b.Zeros(56);
    for (int r = 0; r < RDCorrectionGridFile::kRows; ++r)
        for (int c = 0; c < RDCorrectionGridFile::kColumns; ++c)
            b.Float(value(-8000.0 + 1000.0 * c, 288000.0 + 1000.0 * r));
    return b.str();
}

TEST(RDTransformation, sphere_steps_agree_with_proj_oblique_stereographic_on_bessel) {
    RDTransformation rd;
    // Rows hold ellipsoid latitude and longitude in degrees, then the x and y expected for them.
    for (const auto& r : grid_test::TestRows("rd_sterea_peer.txt")) {
        double x, y;
        ASSERT_EQ(rd.BesselGeographicToRD(r[0], r[1], x, y), 1) << r[0] << " " << r[1];
        EXPECT_NEAR(x, r[2], 1e-3) << r[0] << " " << r[1];
        EXPECT_NEAR(y, r[3], 1e-3) << r[0] << " " << r[1];
        double sphereLatitude, sphereLongitude, X, Y, Z;
        ASSERT_EQ(rd.RDToBesselGeographic(r[2], r[3], sphereLatitude, sphereLongitude), 1);
        // Takes the sphere latitude as it is and leads to geocentric coordinates, from which the
        // next step recovers the ellipsoid latitude of the peer row. The height of 40 m has to
        // survive both steps.
        ASSERT_EQ(rd.BesselGeographicToGeocentric(sphereLatitude, sphereLongitude, 40.0, X, Y, Z), 1);
        double latitude, longitude, height;
        ASSERT_EQ(rd.GeocentricToBesselGeographic(X, Y, Z, latitude, longitude, height, kBesselA, kBesselF), 1);
        // 1e-8 degree is about a millimetre.
        EXPECT_NEAR(latitude, r[0], 1e-8) << r[0] << " " << r[1];
        EXPECT_NEAR(longitude, r[1], 1e-8) << r[0] << " " << r[1];
        EXPECT_NEAR(height, 40.0, 1e-3);
    }
}

TEST(RDTransformation, keeps_the_origin_and_refuses_points_outside_the_rd_area) {
    RDTransformation rd;
    double latitude, longitude;
    ASSERT_EQ(rd.RDToBesselGeographic(155000.0, 463000.0, latitude, longitude), 1);
    // EXPECT_DOUBLE_EQ allows four units in the last place, so the origin has to come back with
    // almost no rounding.
    EXPECT_DOUBLE_EQ(longitude, 5.3876388888888895);
    EXPECT_DOUBLE_EQ(RDTransformation::EllipsoidLatitude(latitude), 52.15616055555555);
    EXPECT_DOUBLE_EQ(RDTransformation::SphereLatitude(52.15616055555555), latitude);
    double x, y;
    ASSERT_EQ(rd.BesselGeographicToRD(52.15616055555555, 5.3876388888888895, x, y), 1);
    EXPECT_NEAR(x, 155000.0, 1e-9);
    EXPECT_NEAR(y, 463000.0, 1e-9);
    EXPECT_EQ(rd.BesselGeographicToRD(56.0, 5.0, x, y), 0); // north of the area
    EXPECT_EQ(rd.BesselGeographicToRD(52.0, 1.0, x, y), 0); // west of it
    EXPECT_EQ(rd.RemoveCorrection(300000.0, 400000.0, x, y), 0);
    EXPECT_EQ(rd.RemoveCorrection(100000.0, 289000.0, x, y), 0);
}

TEST(RDTransformation, similarities_to_bessel_invert_each_other_for_every_set) {
    const double X = 3904046.0, Y = 368161.0, Z = 5013449.0;
    // Every set must move this point by the same X and Z to within a centimetre, so bx comes out
    // near 3903452.97, and the way back must close to a millimetre.
    for (auto set : {RDTransformation::SET_L, RDTransformation::SET_A, RDTransformation::SET_B}) {
        RDTransformation rd(set);
        double bx, by, bz, x, y, z;
        ASSERT_EQ(rd.WGS84ToBesselGeocentric(X, Y, Z, bx, by, bz), 1);
        EXPECT_NEAR(bx - X, -593.03, 0.01) << set;
        EXPECT_NEAR(bz - Z, -478.75, 0.01) << set;
        ASSERT_EQ(rd.BesselGeocentricToWGS84(bx, by, bz, x, y, z), 1);
        EXPECT_NEAR(x, X, 1e-3) << set;
        EXPECT_NEAR(y, Y, 1e-3) << set;
        EXPECT_NEAR(z, Z, 1e-3) << set;
    }
}

TEST(RDTransformation, corrects_through_both_grids_found_whatever_the_case_of_their_names) {
    // Linear corrections are reproduced exactly by the cubic convolution.
    krav_test::WriteDeviceFile("rd/x2c.grd", CorrectionGrid([](double x, double y) {
                                   return static_cast<float>(0.25 + 1e-6 * (x - 150000.0) - 2e-6 * (y - 450000.0));
                               }));
    // With nodes 1000 m apart the condition picks the single column x = 251000, whose 3e38 stands
    // for no data; the other nodes hold -0.125.
    krav_test::WriteDeviceFile(
        "rd/y2c.grd", CorrectionGrid([](double x, double) { return x > 250000.0 && x < 252000.0 ? 3e38f : -0.125f; }));
    RDTransformation rd;
    // The files were written as x2c.grd and y2c.grd, so these names match only when case is
    // ignored.
    ASSERT_EQ(rd.Open(L"\\rd\\X2c.grd", L"\\rd\\Y2c.grd"), 1);
    const struct {
        double x, y;
    } points[] = {{155000.0, 463000.0}, {120345.6, 487654.3}, {-6500.0, 290500.0}, {298500.5, 627500.25}};
    for (const auto& p : points) {
        // The grid value is subtracted. At (155000, 463000) it is 0.25 + 0.005 - 0.026 = 0.229, so
        // x becomes 154999.771, while y gains 0.125.
        const double dx = 0.25 + 1e-6 * (p.x - 150000.0) - 2e-6 * (p.y - 450000.0);
        double x, y;
        ASSERT_EQ(rd.ApplyCorrection(p.x, p.y, x, y), 1) << p.x << " " << p.y;
        EXPECT_NEAR(x, p.x - dx, 1e-6);
        EXPECT_NEAR(y, p.y + 0.125, 1e-6);
        // The results overwrite the inputs, so the call has to work in place.
        ASSERT_EQ(rd.RemoveCorrection(x, y, x, y), 1);
        EXPECT_NEAR(x, p.x, 2e-6);
        EXPECT_NEAR(y, p.y, 1e-6);
    }
    double x, y;
    // The x grid has data here; the column at 251000 in the y grid is enough to fail the whole
    // correction.
    EXPECT_EQ(rd.ApplyCorrection(251500.0, 400000.0, x, y), 0); // a node without data
    // Nodes that are no number give no correction either way.
    for (const float node : {NAN, INFINITY, -INFINITY}) {
        krav_test::WriteDeviceFile("rd/bad.grd", CorrectionGrid([node](double x, double y) {
                                       return x == 100000.0 && y == 400000.0 ? node : 0.5f;
                                   }));
        RDTransformation bad;
        ASSERT_EQ(bad.Open(L"\\rd\\bad.grd", L"\\rd\\bad.grd"), 1);
        // The point shares a cell with the one bad node. The last check of the loop, 50 km away on
        // both axes, shows that the rest of the grid stays usable.
        EXPECT_EQ(bad.ApplyCorrection(100400.0, 400300.0, x, y), 0) << node;
        EXPECT_EQ(bad.RemoveCorrection(100400.0, 400300.0, x, y), 0) << node;
        EXPECT_EQ(bad.ApplyCorrection(150400.0, 450300.0, x, y), 1) << node;
    }
    EXPECT_EQ(rd.ApplyCorrection(-8500.0, 400000.0, x, y), 0); // beyond the grid
    RDTransformation missing;
    EXPECT_EQ(missing.Open(L"\\rd\\X2c.grd", L"\\rd\\none.grd"), 0);
    krav_test::WriteDeviceFile("rd/short.grd", CorrectionGrid([](double, double) { return 0.0f; }).substr(0, 400000));
    EXPECT_EQ(missing.Open(L"\\rd\\X2c.grd", L"\\rd\\short.grd"), 0); // a grid cut short is refused
    // The first grid of the pair was complete both times, but a failed Open must leave no
    // correction to apply.
    EXPECT_EQ(missing.ApplyCorrection(155000.0, 463000.0, x, y), 0);
}

} // namespace
