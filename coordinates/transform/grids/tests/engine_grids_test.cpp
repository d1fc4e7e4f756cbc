// The engine's geodetic datums whose names choose a grid convert through the library's grids.
#include "coordinates/transform/engine/geo_pos.h"
#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/engine/step_chain.h"
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/engine/wgs84.h"
#include "coordinates/transform/grids/crustal_motion.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "coordinates/transform/grids/ntv2_datum_shift.h"
#include "coordinates/transform/grids/tests/grid_bytes.h"

#include <gtest/gtest.h>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

TEST(CKRAVLatLongProj, converts_an_ntv2_datum_through_its_grid_file) {
    krav_test::WriteDeviceFile("Program Files/Required Data/Datum/NTV2/BETA2007.gsb",
                               grid_test::TestData("BETA2007.gsb"));
    // The WKT's TOWGS84 (598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7) turns its rotations the
    // other way (position vector) than the datum takes them: their signs change here.
    CKRAVLatLongProj dhdn(L"DHDN=NTv2,BETA2007.gsb", 6377397.155, 299.1528128, 598.1, 73.7, 418.2, -0.202, -0.045,
                          2.455, 6.7);
    ASSERT_NE(dhdn.m_ntv2, nullptr);
    NTv2DatumShift shift(L"BETA2007.gsb");
    ASSERT_EQ(shift.Initialize(), 1);
    const CKRAVGeoPos local(50.0 * kDegree, 10.0 * kDegree, 150.0);
    double lon, lat, h;
    ASSERT_EQ(shift.LocalToTrf(local.y, local.x, local.z, lon, lat, h), 1);
    CKRAVGeoPos expected;
    shift.Target().TransIntoWGS84(CKRAVGeoPos(lat, lon, h), expected);

    dhdn.ClearResults();
    CKRAVGeoPos wgs84;
    dhdn.TransIntoWGS84(local, wgs84);
    EXPECT_FALSE(dhdn.m_got[KRAV_DATUM_GRID_MISSED]);
    EXPECT_NEAR(wgs84.x, expected.x, 1e-6);
    EXPECT_NEAR(wgs84.y, expected.y, 1e-6);
    EXPECT_NEAR(wgs84.z, expected.z, 1e-6);
    CKRAVGeoPos back;
    dhdn.TransFromWGS84(wgs84, back);
    EXPECT_FALSE(dhdn.m_got[KRAV_DATUM_GRID_MISSED]);
    EXPECT_NEAR(back.x, local.x, 1e-11);
    EXPECT_NEAR(back.y, local.y, 1e-11);

    // Outside the grid the datum falls back to its seven parameters, as PROJ's Helmert shift with
    // them gives (rows of make_helmert_peer.py), and says so.
    for (const auto& r : grid_test::TestRows("helmert_peer.txt")) {
        dhdn.ClearResults();
        dhdn.TransIntoWGS84(CKRAVGeoPos(r[1] * kDegree, r[0] * kDegree, r[2]), wgs84);
        EXPECT_EQ(dhdn.m_value[KRAV_DATUM_GRID_MISSED], 1.0);
        EXPECT_NEAR(wgs84.x, r[3], 0.001) << r[0] << " " << r[1];
        EXPECT_NEAR(wgs84.y, r[4], 0.001) << r[0] << " " << r[1];
        EXPECT_NEAR(wgs84.z, r[5], 0.001) << r[0] << " " << r[1];
    }
    // A datum whose grid file is damaged never gets a grid object.
    krav_test::WriteDeviceFile("Program Files/Required Data/Datum/NTV2/broken.gsb", "NUM_OREC");
    CKRAVLatLongProj broken(L"DHDN=NTv2,broken.gsb", 6377397.155, 299.1528128, 598.1, 73.7, 418.2, 0.202, 0.045, -2.455,
                            6.7);
    EXPECT_EQ(broken.m_ntv2, nullptr);
}

TEST(CKRAVLatLongProj, converts_a_nad27_datum_through_the_librarys_nadcon_grids) {
    const CKRAVGeoPos local(40.0 * kDegree, -100.0 * kDegree, 0.0);
    // With the grids closed, the NADCON-shifted position as the engine carries it on.
    CTNadconTrans& grids = krav::NadconGrids();
    ASSERT_EQ(grids.IsOpen(), 0);
    for (const char* extension : {".las", ".los"})
        krav_test::WriteDeviceFile(std::string("nadcon/conus") + extension,
                                   grid_test::TestData(std::string("conus") + extension));
    CTNadconTrans own(CTNadconTrans::NADCON);
    ASSERT_NE(own.update(0, "\\nadcon"), nullptr);
    double lat, lon;
    ASSERT_EQ(own.TransForward(40.0, -100.0, lat, lon, nullptr, nullptr), 1);
    CKRAVLatLongProj nad27(L"NAD27", 6378206.4, 294.9786982, -8, 160, 176, 0, 0, 0, 0);
    CKRAVGeoPos expected;
    nad27.TransIntoWGS84(CKRAVGeoPos(lat * kDegree, lon * kDegree, 0.0), expected);

    // The library's grids opened in its own folder.
    const std::string folder = "Program Files/Required Data/Datum/Nadcon/";
    for (const char* extension : {".las", ".los"})
        krav_test::WriteDeviceFile(folder + "conus" + extension, grid_test::TestData(std::string("conus") + extension));
    ASSERT_NE(grids.update(0, nullptr), nullptr);
    CKRAVGeoPos wgs84;
    nad27.TransIntoWGS84(local, wgs84);
    EXPECT_NEAR(wgs84.x, expected.x, 1e-6);
    EXPECT_NEAR(wgs84.y, expected.y, 1e-6);
    EXPECT_NEAR(wgs84.z, expected.z, 1e-6);
    CKRAVGeoPos back;
    nad27.TransFromWGS84(wgs84, back);
    EXPECT_NEAR(back.x, local.x, 1e-11);
    EXPECT_NEAR(back.y, local.y, 1e-11);

    // Back to the start's state for the other tests: no grids in the library's folder.
    krav_test::RemoveDevicePath(folder + "conus.las");
    krav_test::RemoveDevicePath(folder + "conus.los");
    EXPECT_EQ(grids.update(0, nullptr), nullptr);
}

TEST(CKRAVLatLongProj, converts_a_gr3df97a_datum_through_the_librarys_grid) {
    GR3DF97AShift& grid = krav::Gr3df97aGrid();
    const std::wstring path = krav::LibraryDataFolder() + L"\\Datum\\GR3DF97A\\gr3df97a.bin";
    krav_test::WriteDeviceFile("Program Files/Required Data/Datum/GR3DF97A/gr3df97a.bin",
                               grid_test::TestData("gr3df97a.bin"));
    ASSERT_EQ(grid.Open(path), 1);
    CKRAVLatLongProj ntf(L"NTF_GR3DF97A", 6378249.2, 293.4660212936269, -168, -60, 320, 0, 0, 0, 0);
    const CKRAVGeoPos local(48.85 * kDegree, 2.35 * kDegree, 50.0);
    double x, y, z;
    krav::GeodeticToGeocentric(ntf.m_a, ntf.m_e2, local.x, local.y, local.z, x, y, z);
    double ex, ey, ez;
    ASSERT_EQ(grid.LocalToWGS84(x, y, z, ex, ey, ez), 1);
    ntf.ClearResults();
    CKRAVGeoPos wgs84;
    ntf.TransIntoWGS84(local, wgs84);
    EXPECT_FALSE(ntf.m_got[KRAV_DATUM_GRID_MISSED]);
    EXPECT_NEAR(wgs84.x, ex, 1e-6);
    EXPECT_NEAR(wgs84.y, ey, 1e-6);
    EXPECT_NEAR(wgs84.z, ez, 1e-6);
    CKRAVGeoPos back;
    ntf.TransFromWGS84(wgs84, back);
    // The grid's two directions look the translations up at slightly different places.
    EXPECT_NEAR(back.x, local.x, 1e-9);
    EXPECT_NEAR(back.y, local.y, 1e-9);
    krav_test::RemoveDevicePath("Program Files/Required Data/Datum/GR3DF97A");
    EXPECT_EQ(grid.Open(path), 0);
}

TEST(CKRAVGeocentricProjStepHtdp, moves_positions_through_the_crustal_motion_model) {
    CKRAVGeocentricProjStepHtdp step(2000.0, 2020.0);
    ASSERT_EQ(step.Initialize(), 1);
    const struct {
        double latitude, longitude;
        bool moves;
    } cases[] = {{14.0, 145.0, true}, {48.8, 2.35, false}};
    for (const auto& c : cases) {
        CKRAVGeoPos in, out, back;
        krav::GeodeticToGeocentric(c.latitude * kDegree, c.longitude * kDegree, 0.0, in.x, in.y, in.z);
        step.TransInto(in, out);
        const double moved = std::sqrt((out.x - in.x) * (out.x - in.x) + (out.y - in.y) * (out.y - in.y) +
                                       (out.z - in.z) * (out.z - in.z));
        if (c.moves) {
            EXPECT_GT(moved, 0.1) << c.latitude; // centimetres a year for twenty years
            step.TransFrom(out, back);
            EXPECT_NEAR(back.x, in.x, 1e-3);
            EXPECT_NEAR(back.z, in.z, 1e-3);
        } else {
            EXPECT_EQ(moved, 0.0) << c.latitude; // outside every region: kept as it is
        }
    }
}

} // namespace
