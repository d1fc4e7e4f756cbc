/*
 * Checks the position helpers against values that can be worked out by hand, such as ellipsoid
 * axes, one-degree arcs, a unit square and simple sums. Each test builds its own objects, so none
 * depends on another. The argument order differs between helpers: GeodeticToEcef and
 * DistanceAzimuth take latitude first, PolarOffset takes x first, which is longitude for a
 * geographic position, and AreaAccumulator takes northing before easting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/receiver/position/area_accumulator.h"
#include "app/receiver/position/distance_azimuth.h"
#include "app/receiver/position/geodetic.h"
#include "app/receiver/position/position_mean.h"

namespace {

constexpr double kPi = 3.141592653589793;

TEST(GeodeticToEcef, equator_pole_and_round_trip) {
    double X, Y, Z;
    GeodeticToEcef(0, 0, 0, X, Y, Z);
    EXPECT_DOUBLE_EQ(X, 6378137.0);
    EXPECT_DOUBLE_EQ(Y, 0.0);
    EXPECT_DOUBLE_EQ(Z, 0.0);
    GeodeticToEcef(90, 0, 0, X, Y, Z);
    // The cosine of 90 degrees is not exactly 0 in doubles, which can leave X near 4e-10 m.
    EXPECT_LT(std::fabs(X), 1e-9);
    EXPECT_NEAR(Z, 6356752.314245179, 1e-8);

    struct Case {
        double latitude, longitude, height;
    };
    for (const Case& c : {Case{45, 10, 100}, Case{-33.9, 151.2, -25}, Case{89.9, -120, 3000}, Case{0.5, 179.99, 0}}) {
        GeodeticToEcef(c.latitude, c.longitude, c.height, X, Y, Z);
        double latitude, longitude, height;
        EcefToGeodetic(X, Y, Z, latitude, longitude, height);
        // 1e-9 degree is about 0.1 mm on the ground; the height is held to 1 mm.
        EXPECT_NEAR(latitude, c.latitude, 1e-9) << c.latitude;
        EXPECT_NEAR(longitude, c.longitude, 1e-9);
        EXPECT_NEAR(height, c.height, 1e-3);
    }
}

TEST(PolarOffset, moves_planar_and_geographic_positions) {
    PolarOffset offset;
    offset.Set(10, 90);
    double x = 1000, y = 2000;
    offset.Apply(x, y, false, 1.0);
    EXPECT_NEAR(x, 1010, 1e-9);
    EXPECT_NEAR(y, 2000, 1e-9);
    // Apply moves its arguments in place, so the start is restored. The last argument is job units
    // per metre: 10 / 0.3048 = 32.808 feet.
    x = 1000, y = 2000;
    offset.Apply(x, y, false, 1.0 / 0.3048);
    EXPECT_NEAR(x - 1000, 32.80839895, 1e-8);

    // 100 m north at 45 degrees: one degree of latitude there is 111132 m.
    offset.Set(100, 0);
    double lon = 10, lat = 45;
    offset.Apply(lon, lat, true, 1.0);
    EXPECT_NEAR(lat - 45, 100 / 111131.745, 1e-7);
    EXPECT_NEAR(lon, 10, 1e-12);
}

TEST(LineOffset, azimuth_is_course_plus_or_minus_ninety) {
    struct Case {
        int side;
        double course, azimuth;
    };
    // Side 0 lies left of the course and side 1 right. The azimuth is not brought into 0 to 360:
    // course 300 gives 390, which sine and cosine treat as 30.
    for (const Case& c : {Case{0, 10, -80}, Case{1, 300, 390}, Case{1, 0, 90}, Case{0, 0, -90}}) {
        LineOffset offset;
        offset.Set(2, c.side);
        double x = 0, y = 0;
        EXPECT_DOUBLE_EQ(offset.Apply(x, y, c.course, false, 1.0), c.azimuth);
        EXPECT_NEAR(x, 2 * std::sin(c.azimuth * kPi / 180), 1e-12);
        EXPECT_NEAR(y, 2 * std::cos(c.azimuth * kPi / 180), 1e-12);
    }
}

TEST(DistanceAzimuth, distance_and_azimuth_to_target) {
    struct Case {
        double targetLat, targetLon, fromLat, fromLon, azimuth, distance;
    };
    const double degree = 6.371e6 * kPi / 180;
    // The origin is the target, and the azimuth runs from the updated position towards it. A
    // target due west gives 270, not -90, and coinciding points are expected to give 180 with
    // distance 0.
    for (const Case& c : {Case{0, 1, 0, 0, 90, degree}, Case{-1, 0, 0, 0, 180, degree}, Case{0, 0, 0, 0, 180, 0},
                          Case{1, 0, 0, 0, 0, degree}, Case{0, -1, 0, 0, 270, degree}}) {
        DistanceAzimuth da;
        da.SetOrigin(c.targetLat, c.targetLon);
        da.Update(c.fromLat, c.fromLon);
        double azimuth, distance;
        da.Get(azimuth, distance);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-9) << c.targetLat << " " << c.targetLon;
        EXPECT_NEAR(distance, c.distance, 1e-6);
    }
}

TEST(AreaAccumulator, planar_square_area_sign_follows_direction) {
    // (northing, easting): east, then north, counter-clockwise.
    const double ccw[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    AreaAccumulator area;
    for (const auto& p : ccw)
        area.AddPoint(p[0], p[1], false);
    EXPECT_DOUBLE_EQ(area.Area(), 1.0);
    // The perimeter includes the closing edge from the last point to the first; the path length
    // has just the three edges walked.
    EXPECT_DOUBLE_EQ(area.Perimeter(), 4.0);
    EXPECT_DOUBLE_EQ(area.PathLength(), 3.0);

    area.Reset();
    for (int i = 3; i >= 0; --i)
        area.AddPoint(ccw[i][0], ccw[i][1], false);
    EXPECT_DOUBLE_EQ(area.Area(), -1.0);
}

TEST(AreaAccumulator, geographic_triangle_across_antimeridian_stays_small) {
    // The same small triangle east of Greenwich and across the 180th meridian.
    auto areaOf = [](double lon0) {
        AreaAccumulator area;
        area.AddPoint(10.0, lon0, true);
        // From 179.99 this wraps to -179.99, so a plain longitude difference would be near -360
        // degrees instead of 0.02.
        area.AddPoint(10.0, lon0 + 0.02 > 180 ? lon0 + 0.02 - 360 : lon0 + 0.02, true);
        area.AddPoint(10.01, lon0 + 0.01 > 180 ? lon0 + 0.01 - 360 : lon0 + 0.01, true);
        return area;
    };
    const AreaAccumulator reference = areaOf(20.0);
    const AreaAccumulator crossing = areaOf(179.99);
    const double expected =
        0.5 * (0.02 * kPi / 180 * 6.371e6 * std::cos(10.005 * kPi / 180)) * (0.01 * kPi / 180 * 6.371e6);
    // The flat triangle of about 1.22 square km only approximates the area on the sphere, hence
    // the looser 1e-3 here than between the two accumulators.
    EXPECT_NEAR(std::fabs(reference.Area()), expected, expected * 1e-3);
    EXPECT_NEAR(crossing.Area(), reference.Area(), std::fabs(reference.Area()) * 1e-6);
    EXPECT_NEAR(crossing.Perimeter(), reference.Perimeter(), 1e-6);
}

TEST(PositionMean, mean_of_samples_and_empty_mean) {
    PositionMean mean;
    double a = -1, b = -2, c = -3;
    EXPECT_EQ(mean.GetMean(a, b, c), 0);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(c, -3);
    mean.Add(1, 10, 100);
    mean.Add(3, 20, 300);
    EXPECT_EQ(mean.GetMean(a, b, c), 2);
    // The sums are 4, 30 and 400 over a count of 2.
    EXPECT_DOUBLE_EQ(a, 2);
    EXPECT_DOUBLE_EQ(b, 15);
    EXPECT_DOUBLE_EQ(c, 200);
}

} // namespace
