// The point scale and convergence of the oblique Mercator classes against the grid map itself:
// the scale is the grid length of a short step over its length on the ellipsoid, east and north
// alike, the convergence the grid bearing of the meridian; the inverse stores the factors of the
// point it arrives at. The classes take these factors from the arguments of their own arc
// tangents and from the conformal latitude, so that a slip there shows here.
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/small_angle.h"
#include "coordinates/transform/projections/tests/projection_fixture.h"
#include "coordinates/transform/projections/tests/projection_systems.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using projection_test::StartedProjection;
using projection_test::SystemWkt;

struct FactorCase {
    const char* key;
    double latitude, longitude; // degrees
};

// The centre and points off it, across and along each system's initial line, variants A and B
// and the NAD83 form.
const FactorCase kFactorCases[] = {
    {"hotine_a_michigan", 45.0, -86.0}, {"hotine_a_michigan", 41.8, -83.0}, {"hotine_a_michigan", 47.3, -90.2},
    {"hotine_a_michigan", 43.0, -82.5}, {"hotine_b_borneo", 4.0, 115.0},    {"hotine_b_borneo", 1.2, 110.5},
    {"hotine_b_borneo", 6.9, 117.8},    {"hotine_b_borneo", 2.5, 118.9},    {"om83_alaska1", 57.0, -133.666666666667},
    {"om83_alaska1", 54.8, -130.4},     {"om83_alaska1", 59.7, -140.6},     {"om83_alaska1", 60.3, -135.0},
};

TEST(ObliqueMercatorFactors, match_the_grid_map_and_come_back_with_the_inverse) {
    const double h = 1e-4; // degrees: about 11 m, far above the nanometres of the coordinates
    for (const FactorCase& c : kFactorCases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.latitude) + ", " + std::to_string(c.longitude));
        StartedProjection started(SystemWkt(c.key));
        ASSERT_EQ(started.ok, 1);
        const double a = started.Geodetic().m_a, e2 = started.Geodetic().m_e2;
        const double s = std::sin(c.latitude * krav::kDegToRad);
        const double w2 = 1.0 - e2 * s * s;
        const double n = a / std::sqrt(w2), m = a * (1.0 - e2) / (w2 * std::sqrt(w2));
        double eWest, nWest, eEast, nEast, eSouth, nSouth, eNorth, nNorth, e, nn;
        started.Forward(c.latitude, c.longitude - h, eWest, nWest);
        started.Forward(c.latitude, c.longitude + h, eEast, nEast);
        started.Forward(c.latitude - h, c.longitude, eSouth, nSouth);
        started.Forward(c.latitude + h, c.longitude, eNorth, nNorth);
        started.Forward(c.latitude, c.longitude, e, nn);
        const double scale = started.Scale(), convergence = started.Convergence();
        const double step = 2.0 * h * krav::kDegToRad;
        const double eastScale =
            std::hypot(eEast - eWest, nEast - nWest) / (n * std::cos(c.latitude * krav::kDegToRad) * step);
        const double northScale = std::hypot(eNorth - eSouth, nNorth - nSouth) / (m * step);
        EXPECT_NEAR(scale, eastScale, 1e-8);
        EXPECT_NEAR(scale, northScale, 1e-8);
        // Grid north turned by the convergence is true north: the meridian's grid bearing is minus
        // it, up to whole turns (a rectified grid angle given past 180 degrees stays in it).
        const double bearing = -std::atan2(eNorth - eSouth, nNorth - nSouth) * krav::kRadToDeg;
        EXPECT_NEAR(std::remainder(convergence - bearing, 360.0), 0.0, 1e-6);

        double latitude, longitude;
        started.Inverse(e, nn, latitude, longitude);
        EXPECT_NEAR(latitude, c.latitude, 1e-9);
        EXPECT_NEAR(longitude, c.longitude, 1e-9);
        EXPECT_NEAR(started.Scale(), scale, 1e-12);
        EXPECT_NEAR(started.Convergence(), convergence, 1e-10);
    }
}

TEST(SinCosPastSmallStep, gives_the_sine_and_cosine_of_the_sum_to_the_last_place) {
    const double angles[] = {0.0, 0.3, -0.7, 1.2, 1.5707963267948966, -1.5707963267948966, 2.9};
    const double steps[] = {0.0, 1e-9, -2.5e-5, 0.0034, -0.0034, 0.01, -0.01};
    for (double angle : angles)
        for (double step : steps) {
            double s, c;
            krav::SinCosPastSmallStep(std::sin(angle), std::cos(angle), step, s, c);
            EXPECT_NEAR(s, std::sin(angle + step), 4e-16) << angle << " + " << step;
            EXPECT_NEAR(c, std::cos(angle + step), 4e-16) << angle << " + " << step;
        }
}

} // namespace
