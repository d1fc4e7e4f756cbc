#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/crustal_motion.h"
#include "coordinates/transform/grids/htdp.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "coordinates/transform/grids/tests/grid_bytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

class CrustalMotion : public ::testing::Test {
protected:
    void SetUp() override {
        CKRAVHtdp model(2000.0, 2010.0);
        ASSERT_EQ(model.Initialize(), 1); // sets the model up once for the process
        krav::ForgetVelocityGrids();
    }
    void TearDown() override { krav::ForgetVelocityGrids(); }

    // Velocity grids whose nodes hold (10 g, g, 0) mm/yr for grid g, times the factor.
    static void WriteVelocityGrids(double factor = 1.0) {
        const int first[] = {0, 27459, 46374, 67689, 89808, krav::kVelocityValueCount};
        grid_test::Bytes b;
        for (int g = 0; g < 5; ++g)
            for (int k = first[g]; k < first[g + 1]; k += 3)
                b.Double(factor * 10.0 * (g + 1)).Double(factor * (g + 1)).Double(0);
        krav_test::WriteDeviceFile("velocity.bin", b.str());
        ASSERT_TRUE(krav::LoadVelocityGrids(L"\\velocity.bin"));
    }
};

TEST_F(CrustalMotion, counts_model_minutes_from_the_modified_julian_day) {
    EXPECT_EQ(krav::ModelReferenceTime(), 77379840);
    EXPECT_EQ(krav::DateToModelMinutes(2006, 1, 1, 0, 0), 77379840);
    EXPECT_EQ(krav::DateToModelMinutes(1940, 5, 19, 0, 0), 42865920); // the first earthquake
    EXPECT_EQ(krav::DateToModelMinutes(1858, 11, 17, 0, 0), 0);
    EXPECT_EQ(krav::DateToModelMinutes(2004, 7, 2, 13, 5), (53188 * 24 + 13) * 60 + 5);
    EXPECT_EQ(krav::TruncateTowardZero(-2.5), -2.0);
    EXPECT_EQ(krav::EarthquakeCount(), 29);
    EXPECT_EQ(krav::FaultPlaneCount(), 1826);
}

TEST_F(CrustalMotion, places_points_in_the_first_region_that_holds_them) {
    const struct {
        double latitude, westLongitude;
        int region;
    } cases[] = {
        {33.0, 117.0, 1}, // grid 1, also inside grid 4
        {38.0, 122.0, 2},  {45.0, 123.5, 3},  {45.0, 110.0, 4},
        {55.5, 131.5, 5},  {31.0, 116.0, 1}, // on the southern edge of region 1
        {36.0, 121.0, 1},                    // its north-west corner, also region 2's edge
        {47.0, 128.0, 9},                    // the plate polygon given in full
        {49.0, 130.0, 9},                    // on its edge between (49, 129) and (49, 131)
        {14.0, 215.0, 11}, {48.8, 357.65, 0}, {0.0, 0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(krav::FindRegion(c.latitude * kDegree, c.westLongitude * kDegree), c.region)
            << c.latitude << " " << c.westLongitude;
}

TEST(PointInPolygon, counts_crossings_along_the_parallel_with_vertices_on_it) {
    // A concave outline with a horizontal edge at latitude 2 and a vertex on latitude 1.
    const double lat[] = {0, 0, 2, 2, 1, 3, 3};
    const double lon[] = {0, 4, 4, 3, 2, 1, 0};
    const struct {
        double latitude, westLongitude;
        int answer;
    } cases[] = {
        {0.5, 2, 1}, {2.5, 0.5, 1}, {2.5, 3.5, 0}, {1, 2, 2}, {2, 3.5, 2}, {2, 4, 2}, {1, 1, 1},
        {1, 3, 1},   {2, 2.5, 0},   {2, 1, 1},     {0, 2, 2}, {-1, 2, 0},  {1, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(krav::PointInPolygon(c.latitude, c.westLongitude, lat, lon, 7), c.answer)
            << c.latitude << " " << c.westLongitude;
}

TEST_F(CrustalMotion, moves_plates_by_their_rotation_and_adds_the_extra_terms_of_two_plates) {
    double x, y, z;
    krav::GeodeticToGeocentric(14.0 * kDegree, -215.0 * kDegree, 0.0, x, y, z);
    const double rates[6][3] = {{1.52e-10, -3.338e-09, -2.51e-10},      {-1.78e-10, -3.385e-09, 1.581e-09},
                                {-1.862e-09, 4.882e-09, -1.0598e-08},   {5.2e-09, 8.61e-09, -5.82e-09},
                                {-1.0425e-08, -2.1605e-08, 1.0925e-08}, {-9.9e-11, 5.11e-10, -1.684e-09}};
    for (int plate = 1; plate <= 6; ++plate) {
        const double* w = rates[plate - 1];
        double vx, vy, vz;
        krav::PlateVelocity(plate, x, y, z, vx, vy, vz);
        const bool extra = plate == 3 || plate == 6;
        EXPECT_NEAR(vx, w[1] * z - w[2] * y + (extra ? 0.0002 - 8e-11 * x : 0), 1e-15) << plate;
        EXPECT_NEAR(vy, w[2] * x - w[0] * z - (extra ? 0.0001 + 8e-11 * y : 0), 1e-15) << plate;
        EXPECT_NEAR(vz, w[0] * y - w[1] * x + (extra ? 0.0018 - 8e-11 * z : 0), 1e-15) << plate;
    }
    // Plate 6 moves its region by some centimetres a year, delivered in the frame of the positions.
    int region;
    double vn, ve, vu;
    ASSERT_TRUE(krav::PredictVelocity(14.0 * kDegree, 215.0 * kDegree, region, vn, ve, vu));
    EXPECT_EQ(region, 11);
    EXPECT_GT(std::hypot(vn, ve), 5.0);
    EXPECT_LT(std::hypot(vn, ve), 100.0);
    EXPECT_FALSE(krav::PredictVelocity(48.8 * kDegree, 357.65 * kDegree, region, vn, ve, vu));
    EXPECT_EQ(region, 0);
    EXPECT_EQ(vn, 0.0);
}

TEST_F(CrustalMotion, interpolates_velocity_grids_only_when_they_are_at_hand) {
    int region;
    double vn, ve, vu;
    EXPECT_FALSE(krav::PredictVelocity(55.5 * kDegree, 131.5 * kDegree, region, vn, ve, vu));
    EXPECT_EQ(region, 5);
    krav_test::WriteDeviceFile("velocity.bin", std::string(100, '\0'));
    EXPECT_FALSE(krav::LoadVelocityGrids(L"\\velocity.bin")); // not the grids' size
    WriteVelocityGrids();
    ASSERT_TRUE(krav::PredictVelocity(55.5 * kDegree, 131.5 * kDegree, region, vn, ve, vu));
    EXPECT_NEAR(vn, 50.0, 1e-9); // grid 5 is in the frame of the positions already
    EXPECT_NEAR(ve, 5.0, 1e-9);
    ASSERT_TRUE(krav::PredictVelocity(45.0 * kDegree, 110.0 * kDegree, region, vn, ve, vu));
    EXPECT_EQ(region, 4);
    // Grid 4 is carried from the model's frame into the positions' one: the frames' rates add a
    // motion of their own (some 20 mm/yr between these two frames), the same whatever the grid holds.
    WriteVelocityGrids(0.0);
    double frameN, frameE, frameU;
    ASSERT_TRUE(krav::PredictVelocity(45.0 * kDegree, 110.0 * kDegree, region, frameN, frameE, frameU));
    EXPECT_GT(std::hypot(frameN, frameE), 5.0);
    EXPECT_NEAR(vn - frameN, 40.0, 1e-9);
    EXPECT_NEAR(ve - frameE, 4.0, 1e-9);
    EXPECT_NEAR(vu - frameU, 0.0, 1e-9);
}

TEST_F(CrustalMotion, rectangular_faults_agree_with_an_independent_okada_evaluation) {
    const auto rows = grid_test::TestRows("okada_peer.txt");
    ASSERT_GE(rows.size(), 5u);
    for (const auto& r : rows) {
        double u[6];
        krav::RectangularFaultDisplacement(r[0], r[1], r[2], r[3], r[4], r[5], u);
        for (int k = 0; k < 6; ++k)
            // The model's seven-digit 2 pi and pi / 2 against the full ones: a few parts in 10^6.
            EXPECT_NEAR(u[k], r[6 + k], 1e-5 * std::fabs(r[6 + k]) + 1e-12) << r[0] << " " << r[1] << " " << k;
    }
    // Near-singular corners: |q| <= 0.1 takes theta = 0 and |xi| <= 0.1 takes I5 = 0; all finite.
    double u[6];
    krav::RectangularFaultDisplacement(11000.0, 0.05, 11000.0, 0.0, 10000.0, 1.2, u);
    for (double v : u)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(CrustalMotion, adds_earthquakes_between_the_reference_time_and_the_given_time) {
    // Near the 1992 Cape Mendocino earthquake (the 14th, one plane).
    const double latitude = 0.704618566 + 0.05 * kDegree, west = 2.171199363 - 0.05 * kDegree;
    const int t1990 = krav::DateToModelMinutes(1990, 1, 1, 0, 0), t2010 = krav::DateToModelMinutes(2010, 1, 1, 0, 0);
    const krav::Displacement atReference = krav::EarthquakeDisplacement(latitude, west, krav::ModelReferenceTime());
    EXPECT_EQ(atReference.latitude, 0.0);
    EXPECT_EQ(atReference.height, 0.0);
    const krav::Displacement after = krav::EarthquakeDisplacement(latitude, west, t2010);
    EXPECT_EQ(after.latitude, 0.0); // every earthquake lies before both times
    const krav::Displacement before = krav::EarthquakeDisplacement(latitude, west, t1990);
    const krav::Displacement plane = krav::FaultPlaneDisplacement(latitude, west, 217);
    // Only the 1992 earthquake lies within its radius between 1990 and 2006: subtracted.
    EXPECT_NEAR(before.latitude, -plane.latitude, 1e-15);
    EXPECT_NEAR(before.westLongitude, -plane.westLongitude, 1e-15);
    EXPECT_NEAR(before.height, -plane.height, 1e-12);
    EXPECT_GT(std::fabs(plane.height) + std::fabs(plane.latitude) * 6.4e6, 0.01); // centimetres at least
    // Paris is beyond every radius.
    const krav::Displacement far = krav::EarthquakeDisplacement(48.8 * kDegree, 357.65 * kDegree, t1990);
    EXPECT_EQ(far.latitude, 0.0);
    EXPECT_EQ(far.height, 0.0);
}

TEST(CKRAVHtdp, turns_epochs_into_dates) {
    const struct {
        double epoch;
        int year, month, day;
    } cases[] = {{2004.5, 2004, 7, 2}, {2006.0, 2006, 1, 1}, {2005.5, 2005, 7, 2}, {1999.999999, 1999, 12, 31}};
    for (const auto& c : cases) {
        int year, month, day;
        double fraction;
        ASSERT_TRUE(CKRAVHtdp::EpochToDate(c.epoch, year, month, day, fraction)) << c.epoch;
        EXPECT_EQ(year, c.year) << c.epoch;
        EXPECT_EQ(month, c.month) << c.epoch;
        EXPECT_EQ(day, c.day) << c.epoch;
    }
    int year, month, day;
    double fraction;
    EXPECT_FALSE(CKRAVHtdp::EpochToDate(12000.0, year, month, day, fraction));
    EXPECT_FALSE(CKRAVHtdp::EpochToDate(std::nan(""), year, month, day, fraction));
    CKRAVHtdp model(2006.0, 2004.5);
    ASSERT_EQ(model.Initialize(), 1);
    EXPECT_EQ(model.m_sourceTime, 77379840);
    EXPECT_EQ(model.m_targetTime, krav::DateToModelMinutes(2004, 7, 2, 0, 0));
    CKRAVHtdp outOfRange(2000.0, -5.0);
    EXPECT_EQ(outOfRange.Initialize(), 0);
    CKRAVHtdp pastTheMinuteCount(2000.0, 9997.0); // a date, but beyond what the model can count
    EXPECT_EQ(pastTheMinuteCount.Initialize(), 0);
}

TEST_F(CrustalMotion, moves_positions_between_epochs_or_says_it_cannot) {
    CKRAVHtdp model(2000.0, 2020.0);
    ASSERT_EQ(model.Initialize(), 1);
    double x, y, z, ox, oy, oz;
    // On the Pacific plate: twenty years of its velocity.
    krav::GeodeticToGeocentric(14.0 * kDegree, -215.0 * kDegree, 10.0, x, y, z);
    ASSERT_EQ(model.TransInto(x, y, z, ox, oy, oz), 1);
    int region;
    double vn, ve, vu;
    ASSERT_TRUE(krav::PredictVelocity(14.0 * kDegree, 215.0 * kDegree, region, vn, ve, vu));
    const double years = (model.m_targetTime - model.m_sourceTime) * 1.901285268841737e-06;
    EXPECT_NEAR(std::sqrt((ox - x) * (ox - x) + (oy - y) * (oy - y) + (oz - z) * (oz - z)),
                std::sqrt(vn * vn + ve * ve + vu * vu) * years * 0.001, 1e-4);
    double bx, by, bz;
    ASSERT_EQ(model.TransFrom(ox, oy, oz, bx, by, bz), 1);
    EXPECT_NEAR(bx, x, 1e-3); // the velocity is taken where the position is given
    EXPECT_NEAR(by, y, 1e-3);
    EXPECT_NEAR(bz, z, 1e-3);

    // Outside every region, and in a grid region without its velocity grid: not moved, and said so.
    for (const auto& p : {std::pair<double, double>(48.8, 2.35), std::pair<double, double>(45.0, -110.0)}) {
        krav::GeodeticToGeocentric(p.first * kDegree, p.second * kDegree, 0.0, x, y, z);
        EXPECT_EQ(model.TransInto(x, y, z, ox, oy, oz), 0) << p.first;
        EXPECT_EQ(ox, x);
        EXPECT_EQ(oz, z);
    }
    WriteVelocityGrids();
    EXPECT_EQ(model.TransInto(x, y, z, ox, oy, oz), 1);
    EXPECT_GT(std::fabs(oy - y) + std::fabs(ox - x), 0.5); // some 40 mm/yr for twenty years

    // Two epochs of the same day: the same time, the position comes back through the geodetic round trip.
    CKRAVHtdp sameDay(2000.0, 2000.001);
    ASSERT_EQ(sameDay.Initialize(), 1);
    EXPECT_EQ(sameDay.m_sourceTime, sameDay.m_targetTime);
    ASSERT_EQ(sameDay.TransInto(x, y, z, ox, oy, oz), 1);
    EXPECT_NEAR(ox, x, 1e-6);
    EXPECT_NEAR(oz, z, 1e-6);
}

} // namespace
