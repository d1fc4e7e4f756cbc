// Converters between systems given as WKT: the kind CreateConverter picks, the axis order and
// units of each side, and a converter used beside the position thread's job coordinate system.
// Expected grid values are PROJ's: echo "2 48" | cs2cs -f %.6f +proj=longlat +datum=WGS84 +to
// +proj=utm +zone=31 +datum=WGS84 (and +proj=lcc ... for Lambert 93, same input).
#include "app/receiver/converter.h"

#include "app/receiver/position/job_coord_system.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/transform/engine/coordinate_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// WGS 84 as plain longitude and latitude, east axis first. The kind test pairs it with kUtm31 and
// expects ThroughWgs, so sharing the datum of GetWgs84Wkt() is not enough to count as the WGS 84
// side.
const wchar_t* const kWgs84Geographic =
    L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],TOWGS84[0,0,0,0,0,0,0]],"
    L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
// The same datum with a unit of one radian: 48 degrees is about 0.8378 in this system's own unit,
// which makes a missed or doubled unit conversion easy to spot.
const wchar_t* const kWgs84Radians =
    L"GEOGCS[\"WGS 84 radians\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Radian\",1],AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
// The central meridian is 3 degrees east at easting 500000, so the test point at longitude 2 lies
// west of it and gets the smaller easting 425404.89.
const wchar_t* const kUtm31 =
    L"PROJCS[\"UTM 31N\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",3],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";
// The false origin, 700000 and 6600000, sits at 3 degrees east and 46.5 north. The test point, 2
// east and 48 north, therefore falls west and north of it, at about 625422 and 6767096.
const wchar_t* const kLambert93 =
    L"PROJCS[\"RGF93 / Lambert-93\",GEOGCS[\"\",DATUM[\"RGF_1993\",SPHEROID[\"GRS 1980\",6378137,298.257222101],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Lambert_Conformal_Conic_2SP\"],PARAMETER[\"latitude_of_origin\",46.5],"
    L"PARAMETER[\"central_meridian\",3],PARAMETER[\"standard_parallel_1\",49],PARAMETER[\"standard_parallel_2\",44],"
    L"PARAMETER[\"false_easting\",700000],PARAMETER[\"false_northing\",6600000],UNIT[\"Meters\",1],"
    L"AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";
// ED50 on the international ellipsoid with its usual three-parameter shift: another datum.
const wchar_t* const kEd50Utm31 =
    L"PROJCS[\"ED50 / UTM 31N\",GEOGCS[\"\",DATUM[\"European_1950\",SPHEROID[\"International 1924\",6378388,297],"
    L"TOWGS84[-87,-98,-121,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],"
    L"AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",3],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";
// Well-formed WKT whose projection name is unknown. It gets past CreateConverter and fails later,
// unlike the broken texts in the kind test, which give no converter at all.
const wchar_t* const kUnknownProjection =
    L"PROJCS[\"Nowhere\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Equal_Area_Of_Nowhere\"],PARAMETER[\"false_easting\",0],"
    L"UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

// Takes ownership of the raw pointer CreateConverter returns. That pointer is null for a refused
// pair, so tests assert the result before they convert with it.
std::unique_ptr<Converter> Make(const std::wstring& source, const std::wstring& target) {
    return std::unique_ptr<Converter>(CreateConverter(source, target));
}

// The table covers refusals (equal systems, unreadable text on either side) and then the three
// kinds: WGS 84 as source, as target, or on neither side.
TEST(CreateConverter, picks_the_kind_by_the_wgs84_side) {
    const struct {
        std::wstring source, target;
        const char* kind;
    } cases[] = {
        {GetWgs84Wkt(), GetWgs84Wkt(), "none"},
        {kUtm31, kUtm31, "none"},
        {GetWgs84Wkt(), L"PROJCS[\"broken\"", "none"},
        {L"not a system", kUtm31, "none"},
        {GetWgs84Wkt(), kUtm31, "FromWgs"},
        {kUtm31, GetWgs84Wkt(), "ToWgs"},
        {kUtm31, kLambert93, "ThroughWgs"},
        {kWgs84Geographic, kUtm31, "ThroughWgs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<Converter> converter = Make(c.source, c.target);
        // Null is tested first because a dynamic_cast of a null pointer is null too, and a refused
        // pair would otherwise end up as "other". That last name makes an unexpected kind fail
        // with a readable message.
        const std::string kind = !converter                                              ? "none"
                                 : dynamic_cast<FromWgs*>(converter.get()) != nullptr    ? "FromWgs"
                                 : dynamic_cast<ToWgs*>(converter.get()) != nullptr      ? "ToWgs"
                                 : dynamic_cast<ThroughWgs*>(converter.get()) != nullptr ? "ThroughWgs"
                                                                                         : "other";
        EXPECT_EQ(kind, c.kind);
    }
}

// Runs with the switch on and off, since a creation that simply forced one value would pass with
// that value alone. Each round takes both a successful creation and a refused one, so the early
// way out has to restore the switch as well.
TEST(CreateConverter, leaves_the_projection_file_switch_as_it_found_it) {
    for (const bool before : {true, false}) {
        SetPrjLoading(before);
        Make(GetWgs84Wkt(), kUtm31);
        Make(L"bad", kUtm31);
        EXPECT_EQ(IsPrjLoading(), before);
    }
    // The switch outlives the test, so it is put to a fixed value for whatever runs next in this
    // process.
    SetPrjLoading(false);
}

TEST(FromWgs, gives_grid_coordinates_of_a_longitude_and_latitude) {
    const auto converter = Make(GetWgs84Wkt(), kUtm31);
    ASSERT_TRUE(converter);
    double e, n, h;
    // Longitude goes in first, then latitude and height; the grid side answers easting, northing,
    // height.
    converter->Convert(2.0, 48.0, 100.0, e, n, h);
    EXPECT_NEAR(e, 425404.887514, 0.001);
    EXPECT_NEAR(n, 5316784.009235, 0.001);
    EXPECT_EQ(h, 0.0) << "a system without a vertical part has no height";
}

// The reverse of the FromWgs test, starting from the grid values expected there. The tolerance of
// 1e-8 degree is about a millimetre on the ground.
TEST(ToWgs, puts_the_longitude_first_in_degrees) {
    const auto converter = Make(kUtm31, GetWgs84Wkt());
    ASSERT_TRUE(converter);
    double x, y, z;
    converter->Convert(425404.887514, 5316784.009235, 100.0, x, y, z);
    EXPECT_NEAR(x, 2.0, 1e-8);
    EXPECT_NEAR(y, 48.0, 1e-8);
    // Towards WGS 84 the height is carried through, although the UTM side has no vertical part; in
    // the other direction it comes out as 0.
    EXPECT_NEAR(z, 100.0, 1e-6);
}

// The source has another datum than the target, so the comparison covers the datum shift and not
// just the two projections.
TEST(ThroughWgs, equals_to_wgs_followed_by_from_wgs) {
    const auto through = Make(kEd50Utm31, kLambert93);
    const auto to = Make(kEd50Utm31, GetWgs84Wkt());
    const auto from = Make(GetWgs84Wkt(), kLambert93);
    ASSERT_TRUE(through && to && from);
    double x, y, z, lon, lat, h, e, n, zz;
    through->Convert(425500.0, 5316900.0, 50.0, x, y, z);
    to->Convert(425500.0, 5316900.0, 50.0, lon, lat, h);
    // The outputs of the first step go in unchanged: ToWgs writes longitude, latitude, height in
    // the order FromWgs reads them. The final heights are not compared.
    from->Convert(lon, lat, h, e, n, zz);
    EXPECT_NEAR(x, e, 1e-6);
    EXPECT_NEAR(y, n, 1e-6);
    // And the datums differ: the same grid numbers are not the same place.
    const auto sameDatum = Make(kUtm31, kLambert93);
    double e2, n2, z2;
    sameDatum->Convert(425500.0, 5316900.0, 50.0, e2, n2, z2);
    // The shift (-87, -98, -121) is about 178 m long in space. More than 50 m of difference has to
    // show on the grid, far beyond the 1e-6 m allowed above, so a converter that ignored TOWGS84
    // would fail here.
    EXPECT_GT(std::hypot(e2 - x, n2 - y), 50.0);
}

// Callers exchange degrees with a geographic side even when its WKT says radians. If the unit
// leaked out, the first conversion would give about 0.0349 and 0.8378 instead of 2 and 48.
TEST(Converter, geographic_sides_speak_degrees_whatever_their_unit) {
    const auto toRadians = Make(kUtm31, kWgs84Radians);
    const auto fromRadians = Make(kWgs84Radians, kLambert93);
    const auto reference = Make(GetWgs84Wkt(), kLambert93);
    ASSERT_TRUE(toRadians && fromRadians && reference);
    double lon, lat, h;
    toRadians->Convert(425404.887514, 5316784.009235, 0.0, lon, lat, h);
    EXPECT_NEAR(lon, 2.0, 1e-8);
    EXPECT_NEAR(lat, 48.0, 1e-8);
    double e, n, z, e0, n0, z0;
    fromRadians->Convert(2.0, 48.0, 0.0, e, n, z);
    reference->Convert(2.0, 48.0, 0.0, e0, n0, z0);
    EXPECT_NEAR(e, 625422.404627, 0.001);
    EXPECT_NEAR(n, 6767095.930771, 0.001);
    // Besides the PROJ values, good to a millimetre, the radian source must agree with the
    // ordinary WGS 84 source to 1e-6 m.
    EXPECT_NEAR(e, e0, 1e-6);
    EXPECT_NEAR(n, n0, 1e-6);
}

// Convert returns no status here, so NaN in all three outputs is how a caller learns that the
// system could not be started.
TEST(Converter, a_system_that_cannot_start_converts_to_nan) {
    const auto converter = Make(GetWgs84Wkt(), kUnknownProjection);
    ASSERT_TRUE(converter);
    // Starting from zero proves that Convert wrote the NaNs itself.
    double x = 0, y = 0, z = 0;
    converter->Convert(2.0, 48.0, 0.0, x, y, z);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y) && std::isnan(z));
}

// The OpenStreetMap loader converts on its own thread while the position thread converts through
// the job coordinate system: both run at once and both keep their single-thread results.
TEST(Converter, converts_beside_the_position_thread) {
    JobCoordSystem job;
    ASSERT_TRUE(job.SetWkt(kLambert93, false));
    const auto loader = Make(kEd50Utm31, GetWgs84Wkt());
    ASSERT_TRUE(loader);
    double lonRef, latRef, hRef, eRef, nRef, zRef;
    loader->Convert(425500.0, 5316900.0, 50.0, lonRef, latRef, hRef);
    // The arguments go 48 then 2, the opposite of the order Convert takes.
    ASSERT_TRUE(job.FromWgs84(48.0, 2.0, 0.0, eRef, nRef, zRef));

    // Workers count mismatches in atomics and the main thread checks the totals once they are
    // done.
    std::atomic<int> jobMismatches{0}, loaderMismatches{0};
    std::thread position([&] {
        for (int i = 0; i < 2000; ++i) {
            double e, n, z;
            // Compared exactly, without a tolerance: the same input through the same code must
            // repeat to the last bit, so any difference points to state disturbed by the other
            // thread.
            if (!job.FromWgs84(48.0, 2.0, 0.0, e, n, z) || e != eRef || n != nRef)
                ++jobMismatches;
        }
    });
    std::thread osm([&] {
        for (int i = 0; i < 2000; ++i) {
            double lon, lat, h;
            loader->Convert(425500.0, 5316900.0, 50.0, lon, lat, h);
            if (lon != lonRef || lat != latRef)
                ++loaderMismatches;
            // Ten times in the 2000 rounds a converter is built and destroyed at once, so creation
            // and clean-up also overlap with the position thread's conversions.
            if (i % 200 == 0)
                Make(GetWgs84Wkt(), kUtm31); // the loader also builds converters as maps change
        }
    });
    // Both joins come before the counters are read and before the locals captured by reference go
    // away.
    position.join();
    osm.join();
    EXPECT_EQ(jobMismatches.load(), 0);
    EXPECT_EQ(loaderMismatches.load(), 0);
}

} // namespace
