/*
 * Tests the datum shifts read from pairs of .las and .los files, against peer results for real
 * grids and against synthetic grids whose answers can be worked out by hand. GridFile builds the
 * bytes of one file, and WritePair or CopyData puts a pair on the device. A test then opens the
 * folder with update, or leaves the opening to the first use with OpenWhenUsed, and shifts points
 * with TransForward and TransBackward. Damage shows up as an area that is not present and as text
 * added to the library's shared log.
 */
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/nadcon_trans.h"
#include "coordinates/transform/grids/tests/grid_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Values = std::function<float(int row, int column)>; // rows and columns from 1

// Describes one area: the header fields common to both files, and the node values in seconds of
// arc, latitude for the .las file and longitude for the .los file.
struct Pair {
    std::string prefix;
    int columns, rows;
    float west, dlon, south, dlat;
    Values latitude, longitude;
};

// Builds records of (columns + 1) * 4 bytes. The header takes 56 + 8 + 8 * 4 = 96 bytes and is
// padded to a full record; with 24 columns that is 4 zero bytes in a record of 100. Fewer than 23
// columns would make the unsigned padding length wrap to a huge number.
std::string GridFile(const Pair& p, const Values& value, float angle = 0.0f, const std::string& program = "NADGRD") {
    grid_test::Bytes b;
    b.Text("synthetic grid", 56).Text(program, 8);
    b.Int32(p.columns).Int32(p.rows).Int32(1).Float(p.west).Float(p.dlon).Float(p.south).Float(p.dlat).Float(angle);
    // The header lies in record 0, so a grid has at least 23 columns.
    b.Zeros(static_cast<size_t>(p.columns + 1) * 4 - 96);
    // Each row record starts with a 4-byte integer ahead of its values. Row 1 is the row at the
    // header's south latitude when the row spacing is positive.
    for (int r = 1; r <= p.rows; ++r) {
        b.Int32(0);
        for (int c = 1; c <= p.columns; ++c)
            b.Float(value(r, c));
    }
    return b.str();
}

void WritePair(const std::string& folder, const Pair& p) {
    krav_test::WriteDeviceFile(folder + "/" + p.prefix + ".las", GridFile(p, p.latitude));
    krav_test::WriteDeviceFile(folder + "/" + p.prefix + ".los", GridFile(p, p.longitude));
}

// Copies a committed pair unchanged under the same prefix, because the prefix is what ties a file
// to its area.
void CopyData(const std::string& folder, const std::string& prefix) {
    for (const char* extension : {".las", ".los"})
        krav_test::WriteDeviceFile(folder + "/" + prefix + extension, grid_test::TestData(prefix + extension));
}

// The log grows across tests, so a test notes its length first and searches just the text added
// after that.
std::string LibraryLog() {
    return krav_test::ReadHostFile(krav_test::DeviceRoot() + "/_err.err");
}

// Linear in row and column, so bilinear interpolation gives exactly 10 * row + column at
// fractional positions too, and each node value tells which node was read.
const Values kRowColumn = [](int r, int c) { return static_cast<float>(10 * r + c); };

TEST(CTNadconTrans, agrees_with_proj_on_the_conus_grid_both_ways) {
    CopyData("nad/conus", "conus");
    CTNadconTrans nadcon(CTNadconTrans::NADCON);
    ASSERT_EQ(nadcon.update(0, "\\nad\\conus"), &nadcon);
    ASSERT_EQ(nadcon.m_open, 1);
    // In a peer row, values 0 and 1 are the input latitude and longitude, 2 and 3 the forward
    // result, 4 and 5 the inverse result for the same input.
    const auto rows = grid_test::TestRows("conus_peer.txt");
    ASSERT_GE(rows.size(), 5u);
    for (const auto& r : rows) {
        double lat, lon;
        ASSERT_EQ(nadcon.TransForward(r[0], r[1], lat, lon, nullptr, nullptr), 1);
        // The node values are used rounded (five or six significant digits).
        EXPECT_NEAR(lat, r[2], 2e-8) << r[0] << " " << r[1];
        EXPECT_NEAR(lon, r[3], 2e-8) << r[0] << " " << r[1];
        double backLat, backLon;
        // The round trip can be held much tighter than the peer comparison, since both directions
        // use the same rounded node values and the rounding cancels out.
        ASSERT_EQ(nadcon.TransBackward(lat, lon, backLat, backLon, nullptr, nullptr), 1);
        EXPECT_NEAR(backLat, r[0], 1e-12);
        EXPECT_NEAR(backLon, r[1], 1e-12);
        ASSERT_EQ(nadcon.TransBackward(r[0], r[1], lat, lon, nullptr, nullptr), 1);
        EXPECT_NEAR(lat, r[4], 2e-8);
        EXPECT_NEAR(lon, r[5], 2e-8);
    }
    double lat, lon;
    EXPECT_EQ(nadcon.TransForward(61.2, -149.9, lat, lon, nullptr, nullptr), 0); // Alaska: no grid here
}

TEST(CTNadconTrans, interpolates_with_the_edge_values_at_the_north_and_east_edges) {
    // Longitude shifts are zero, so the longitude must come back bit for bit while the latitude
    // carries the whole result.
    const Pair grid{"conus", 24, 3, -100.0f, 1.0f, 30.0f, 1.0f, kRowColumn, [](int, int) { return 0.0f; }};
    WritePair("nad/edges", grid);
    CTNadconTrans nadcon(CTNadconTrans::NADCON);
    ASSERT_NE(nadcon.update(0, "\\nad\\edges"), nullptr);
    // The point 30.5, -99.5 is at row 1.5 and column 1.5, giving 15 + 1.5 = 16.5 seconds. On the
    // east edge, 31.5, -77.0 is at row 2.5 and column 24, giving 25 + 24 = 49.
    const struct {
        double lat, lon, seconds;
    } cases[] = {
        {30.0, -100.0, 11},  // south-west corner: node (1, 1) alone
        {30.5, -99.5, 16.5}, // interior
        {32.0, -98.5, 32.5}, // north edge: the row above is the edge row
        {31.5, -77.0, 49},   // east edge: the column beyond is the edge column
        {32.0, -77.0, 54},   // north-east corner
    };
    for (const auto& c : cases) {
        double lat, lon;
        ASSERT_EQ(nadcon.TransForward(c.lat, c.lon, lat, lon, nullptr, nullptr), 1) << c.lat << " " << c.lon;
        EXPECT_NEAR((lat - c.lat) * 3600.0, c.seconds, 1e-9) << c.lat << " " << c.lon;
        EXPECT_EQ(lon, c.lon);
    }
    // k = 5 - trunc(log10 |v|): six digits from 1 up, one fewer below 1 (the logarithm is cut
    // toward zero), whole numbers at k = 0 and no rounding beyond.
    const double rounding[][2] = {{1.2345675, 1.23457},
                                  {-1.2345649, -1.23456},
                                  {0.5123456, 0.51235},
                                  {-0.00012345678, -0.00012346},
                                  {123456.7, 123457.0},
                                  {1234567.4, 1234567.4},
                                  {0.0, 0.0}};
    // For 0.5123456 the logarithm is about -0.29, cut to 0, so k = 5 and the result is 0.51235.
    // For 123456.7 it is cut to 5, so k = 0 and the result is 123457. Zero has no logarithm and
    // must still come back as zero.
    for (const auto& r : rounding)
        EXPECT_DOUBLE_EQ(RoundGridValue(r[0]), r[1]) << r[0];
}

TEST(CTNadconTrans, opens_its_grids_when_first_used_and_reports_damage_then) {
    CTNadconTrans later(CTNadconTrans::NADCON);
    const size_t before = LibraryLog().size();
    later.OpenWhenUsed("\\nad\\later");
    EXPECT_EQ(LibraryLog().size(), before); // nothing opened, nothing reported
    // The grids arrive after: only an opening at first use finds them.
    CopyData("nad/later", "conus");
    const Values one = [](int, int) { return 1.0f; };
    // The damaged Hawaii pair gives the late opening something to report; the Conus grid beside it
    // still has to work.
    WritePair("nad/later", {"hawaii", 601, 2, -160.0f, 0.01f, 18.0f, 1.0f, one, one});
    CTNadconTrans now(CTNadconTrans::NADCON);
    ASSERT_NE(now.update(0, "\\nad\\later"), nullptr);
    // Taken after the immediate opening, so the reports of that object are left out and what
    // follows comes from the first use of the other one.
    const size_t opened = LibraryLog().size();
    double lat, lon, expectedLat, expectedLon;
    ASSERT_EQ(now.TransForward(39.5, -99.0, expectedLat, expectedLon, nullptr, nullptr), 1);
    ASSERT_EQ(later.TransForward(39.5, -99.0, lat, lon, nullptr, nullptr), 1);
    EXPECT_EQ(lat, expectedLat);
    EXPECT_EQ(lon, expectedLon);
    EXPECT_EQ(later.IsOpen(), 1);
    // The same reports as an opening at once, at the first use.
    const std::string logged = LibraryLog().substr(opened);
    const std::string damaged = "Error No  30005:\tfile is incorrect\r\n  in module\t\\nad\\later\\hawaii.las";
    EXPECT_NE(logged.find(damaged), std::string::npos) << logged;
    // A second search from one past the first hit finds a repeat if the files were tried again on
    // a later call.
    EXPECT_EQ(logged.find(damaged, logged.find(damaged) + 1), std::string::npos) << "reported once";
    // Shut until asked, an object with no grids says so when asked.
    CTNadconTrans none(CTNadconTrans::HPGN);
    // No files exist in this folder. IsOpen is itself a first use: it attempts the opening and
    // then answers 0.
    none.OpenWhenUsed("\\nad\\none");
    EXPECT_EQ(none.IsOpen(), 0);
    EXPECT_EQ(none.TransForward(39.5, -99.0, lat, lon, nullptr, nullptr), 0);
}

TEST(CTNadconTrans, takes_areas_in_table_order_and_refuses_damaged_pairs) {
    const Values one = [](int, int) { return 1.0f; }, two = [](int, int) { return 2.0f; };
    // St. George covers latitudes 56 to 58 and longitudes -171 to -168.125; Alaska covers 54 to 58
    // and -172 to -164.75. The overlap lets a point lie in both, and shifts of 1 and 2 seconds
    // tell which grid answered.
    WritePair("nad/areas", {"stgeorge", 24, 3, -171.0f, 0.125f, 56.0f, 1.0f, one, one});
    WritePair("nad/areas", {"alaska", 30, 5, -172.0f, 0.25f, 54.0f, 1.0f, two, two});
    // prvi: headers that differ in ANGLE only; hawaii: more columns than a row can hold;
    // stpaul: fewer rows in the file than its header gives.
    const Pair prvi{"prvi", 24, 3, -67.0f, 1.0f, 17.0f, 1.0f, one, one};
    krav_test::WriteDeviceFile("nad/areas/prvi.las", GridFile(prvi, one));
    krav_test::WriteDeviceFile("nad/areas/prvi.los", GridFile(prvi, one, 1.0f));
    WritePair("nad/areas", {"hawaii", 601, 2, -160.0f, 0.01f, 18.0f, 1.0f, one, one});
    // A record here is 100 bytes, so cutting the file to 300 leaves the header and two of the
    // three rows.
    const Pair stpaul{"stpaul", 24, 3, -171.0f, 1.0f, 56.0f, 1.0f, one, one};
    for (const char* extension : {".las", ".los"})
        krav_test::WriteDeviceFile(std::string("nad/areas/stpaul") + extension, GridFile(stpaul, one).substr(0, 300));
    const size_t before = LibraryLog().size();
    CTNadconTrans nadcon(CTNadconTrans::NADCON);
    ASSERT_NE(nadcon.update(0, "\\nad\\areas"), nullptr);
    const std::string logged = LibraryLog().substr(before);
    EXPECT_NE(logged.find("Error No  30000:\tno such file\r\n  in module\t\\nad\\areas\\conus.las"), std::string::npos);
    EXPECT_NE(logged.find("Error No  30005:\tfile is incorrect\r\n  in module\t\\nad\\areas\\hawaii.las"),
              std::string::npos);
    EXPECT_NE(logged.find("Error No  30005:\tfile is incorrect\r\n  in module\t\\nad\\areas\\stpaul.las"),
              std::string::npos);
    // The names stand in the order of the area table, because GetArea is addressed by index. A
    // change in that order has to be made here as well.
    const char* present[] = {"conus", "hawaii", "prvi", "stlrnc", "stgeorge", "stpaul", "alaska"};
    for (int i = 0; i < nadcon.GetAreaCount(); ++i)
        EXPECT_EQ(nadcon.GetArea(i).present,
                  std::string(present[i]) == "stgeorge" || std::string(present[i]) == "alaska")
            << present[i];
    double lat, lon;
    ASSERT_EQ(nadcon.TransForward(57.0, -170.0, lat, lon, nullptr, nullptr), 1); // in both: St. George first
    EXPECT_NEAR((lat - 57.0) * 3600.0, 1.0, 1e-9);
    ASSERT_EQ(nadcon.TransForward(55.0, -170.0, lat, lon, nullptr, nullptr), 1); // Alaska only
    EXPECT_NEAR((lat - 55.0) * 3600.0, 2.0, 1e-9);
    // This point lies inside the area the prvi header gives, so an answer of 0 shows that the
    // refused pair is not used.
    EXPECT_EQ(nadcon.TransForward(18.0, -66.0, lat, lon, nullptr, nullptr), 0);
}

TEST(CTNadconTrans, chooses_hpgn_state_grids_by_the_names_and_the_state_rules) {
    for (const char* prefix : {"cnhpgn", "cshpgn", "mdhpgn"})
        CopyData("nad/hpgn", prefix);
    CopyData("nad/south", "cshpgn");
    CTNadconTrans hpgn(CTNadconTrans::HPGN);
    ASSERT_NE(hpgn.update(0, "\\nad\\hpgn"), nullptr);
    // Holds the southern grid alone and so serves as the reference: exactly equal results from the
    // full set mean that it used the southern grid too.
    CTNadconTrans southOnly(CTNadconTrans::HPGN);
    ASSERT_NE(southOnly.update(0, "\\nad\\south"), nullptr);

    // At 36.4 degrees, inside both California grids, the search accepts the northern grid first
    // and moves to the southern one.
    double lat, lon, southLat, southLon;
    ASSERT_EQ(hpgn.TransForward(36.4, -120.0, lat, lon, "NAD83_HARN_California", nullptr), 1);
    ASSERT_EQ(southOnly.TransForward(36.4, -120.0, southLat, southLon, "NAD83_HARN_California", nullptr), 1);
    EXPECT_EQ(lat, southLat);
    EXPECT_EQ(lon, southLon);

    // The point lies in the Maryland grid, which also serves Delaware. Either name selects it,
    // through the area or through the state, while Virginia does not.
    const struct {
        const char* area;
        const char* state;
        int found;
    } cases[] = {
        {nullptr, nullptr, 1},      // no filter: the first grid that holds the point
        {"NAD83_HARN", nullptr, 0}, // a filter naming no grid
        {"NAD83_HARN", "NAD83_HARN_StatePlane_Maryland_FIPS_1900", 1},
        {"NAD83_HARN", "Delaware_East", 1},
        {"NAD83_HARN", "Virginia_North", 0},
        {"Maryland_Delaware", nullptr, 1},
    };
    for (const auto& c : cases) {
        // Each filtered call is followed by one without filters, which must succeed even after a
        // filter that found nothing.
        const int found = hpgn.TransForward(39.0, -76.5, lat, lon, c.area, c.state);
        EXPECT_EQ(found, c.found) << (c.area ? c.area : "-") << " " << (c.state ? c.state : "-");
        // The filters serve one call only.
        EXPECT_EQ(hpgn.TransForward(39.0, -76.5, lat, lon, nullptr, nullptr), 1);
    }
}

TEST(CTNadconTrans, fails_an_inverse_that_does_not_give_back_its_target) {
    // Longitude shifts that grow by 0.9 degree per degree east: the steps cannot settle.
    const Pair steep{"conus",
                     24,
                     3,
                     -100.0f,
                     1.0f,
                     30.0f,
                     1.0f,
                     [](int, int) { return 0.0f; },
                     [](int, int c) { return static_cast<float>(-3240.0 * (c - 1)); }};
    // Longitude values are subtracted: at -95 the column is 6, the value -3240 * 5 = -16200
    // seconds or -4.5 degrees, and the result -90.5. The inverse of that point exists, but the
    // search does not reach it and must return 0, not a near miss.
    WritePair("nad/steep", steep);
    CTNadconTrans nadcon(CTNadconTrans::NADCON);
    ASSERT_NE(nadcon.update(0, "\\nad\\steep"), nullptr);
    double lat, lon;
    ASSERT_EQ(nadcon.TransForward(31.0, -95.0, lat, lon, nullptr, nullptr), 1);
    EXPECT_NEAR(lon, -90.5, 1e-9);
    EXPECT_EQ(nadcon.TransBackward(lat, lon, lat, lon, nullptr, nullptr), 0);
}

TEST(CTNadconTrans, refuses_headers_of_another_program_or_with_cell_sizes_below_zero) {
    const Pair good{"conus", 24, 3, -100.0f, 1.0f, 30.0f, 1.0f, kRowColumn, kRowColumn};
    // Both variants start at the opposite edge and step backwards, -77 to -100 and 32 to 30. They
    // describe the same area as the good grid, so the sign of the spacing is the one thing to
    // refuse.
    Pair westward = good, southward = good;
    westward.dlon = -1.0f;
    westward.west = -77.0f;
    southward.dlat = -1.0f;
    southward.south = 32.0f;
    // The lower-case name shows that the comparison is exact, and that one wrong file is enough to
    // refuse the pair.
    const struct {
        const char* name;
        std::string las, los;
    } cases[] = {
        {"program name", GridFile(good, kRowColumn, 0.0f, "GRIDGEN"), GridFile(good, kRowColumn, 0.0f, "GRIDGEN")},
        {"program name of one file", GridFile(good, kRowColumn), GridFile(good, kRowColumn, 0.0f, "nadgrd")},
        {"negative column spacing", GridFile(westward, kRowColumn), GridFile(westward, kRowColumn)},
        {"negative row spacing", GridFile(southward, kRowColumn), GridFile(southward, kRowColumn)},
    };
    for (const auto& c : cases) {
        krav_test::WriteDeviceFile("nad/header/conus.las", c.las);
        krav_test::WriteDeviceFile("nad/header/conus.los", c.los);
        const size_t before = LibraryLog().size();
        CTNadconTrans nadcon(CTNadconTrans::NADCON);
        EXPECT_EQ(nadcon.update(0, "\\nad\\header"), nullptr) << c.name;
        EXPECT_EQ(nadcon.GetArea(0).present, 0) << c.name;
        // The path is cut after "conus.l" so that a report on either file of the pair matches.
        EXPECT_NE(LibraryLog().substr(before).find(
                      "Error No  30005:\tfile is incorrect\r\n  in module\t\\nad\\header\\conus.l"),
                  std::string::npos)
            << c.name;
    }
}

TEST(CTNadconTrans, keeps_its_values_from_the_open_and_reads_a_grid_held_in_blocks_from_its_file) {
    const Pair grid{"conus", 24, 40, -100.0f, 1.0f, 30.0f, 0.25f, kRowColumn, kRowColumn};
    WritePair("nad/whole", grid);
    WritePair("nad/blocks", grid);
    CTNadconTrans whole(CTNadconTrans::NADCON), blocks(CTNadconTrans::NADCON);
    // Blocks of three rows, two kept.
    blocks.SetCacheLimits({64, 3 * 24 * sizeof(double), 2});
    ASSERT_NE(whole.update(0, "\\nad\\whole"), nullptr);
    ASSERT_NE(blocks.update(0, "\\nad\\blocks"), nullptr);
    // Since 101 is prime, k * 37 modulo 101 visits every latitude step once in scattered order.
    // One step up is 3.6075 degrees, over 14 rows, so blocks are dropped and read again, while the
    // longitude sweeps the full width.
    for (int k = 0; k <= 100; ++k) {
        const double lat = 30.0 + 9.75 * ((k * 37) % 101) / 100.0, lon = -100.0 + 23.0 * k / 100.0;
        double a[2], b[2];
        ASSERT_EQ(whole.TransForward(lat, lon, a[0], a[1], nullptr, nullptr), 1);
        ASSERT_EQ(blocks.TransForward(lat, lon, b[0], b[1], nullptr, nullptr), 1);
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[1]);
    }
    // The grid held whole needs its files no more; one in blocks that lost a file before its first
    // read reports that once and answers no shift for points of blocks it has not got.
    WritePair("nad/lost", grid);
    CTNadconTrans lost(CTNadconTrans::NADCON);
    lost.SetCacheLimits({64, 3 * 24 * sizeof(double), 2});
    // The files must still exist here, as the opening checks them. They are removed before the
    // first shift, which is when a block is first read.
    ASSERT_NE(lost.update(0, "\\nad\\lost"), nullptr);
    krav_test::RemoveDevicePath("nad/whole/conus.las");
    krav_test::RemoveDevicePath("nad/lost/conus.las");
    const size_t before = LibraryLog().size();
    double lat, lon;
    EXPECT_EQ(whole.TransForward(39.5, -99.0, lat, lon, nullptr, nullptr), 1);
    // All these points lie between rows 1 and 3. Each call fails, yet the log may gain one opening
    // error in total, not one for each point.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(lost.TransForward(30.1 + 0.01 * k, -99.0, lat, lon, nullptr, nullptr), 0);
    const std::string logged = LibraryLog().substr(before);
    const size_t first = logged.find("Error No  30002");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(logged.find("Error No  30002", first + 1), std::string::npos);
}

} // namespace
