/*
 * Builds small NTv2 grid files in memory, writes them below the device root and checks how the
 * grid classes open them and shift points forward and back. Ntv2File turns SubGrid descriptions
 * into bytes, Shift stores bytes in the data folder and returns an unopened NTv2DatumShift, and
 * Initialize has to succeed before a shift can be asked for. CKRAVNTv2GridFile is driven in
 * degrees with a path from the root, NTv2DatumShift in radians with a bare file name. Grid fields
 * count seconds with longitudes positive west, while points are positive east, so longitudes
 * change sign between the two.
 */
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/ntv2_datum_shift.h"
#include "coordinates/transform/grids/tests/grid_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Ends in a slash because file names are appended directly. Some tests also widen it character by
// character, which works as long as it stays plain ASCII.
const std::string kFolder = "Program Files/Required Data/Datum/NTV2/";

// Describes one sub-grid as its header will state it. Node counts are not stored: Ntv2File derives
// them from the limits and spacings, so each span should be a whole number of spacings.
struct SubGrid {
    std::string name, parent;
    double south, north, east, west, latInc, lonInc; // seconds, longitudes positive west
    // Latitude and longitude shift (seconds, west positive) of node (row, column).
    std::function<std::pair<float, float>(int, int)> node;
    // Added to the node count in the header alone, not to the nodes written, so a nonzero value
    // makes the header disagree with the data.
    int countAdjust = 0;
};

// Starts a record with its key in an 8-byte field and returns the buffer, so that the caller can
// chain the 8-byte value that completes 16 bytes.
grid_test::Bytes& Record(grid_test::Bytes& b, const std::string& key) {
    return b.Text(key, 8);
}

// Values are written as given, without checks, so that tests can describe damaged files too. The
// main header takes 11 records of 16 bytes, which puts the first sub-grid header at byte 176.
std::string Ntv2File(const std::vector<SubGrid>& grids, const std::string& endText = "END") {
    grid_test::Bytes b;
    // An Int32 fills half of the value field; the four zeros keep the following records on 16-byte
    // boundaries.
    Record(b, "NUM_OREC").Int32(11).Zeros(4);
    Record(b, "NUM_SREC").Int32(11).Zeros(4);
    Record(b, "NUM_FILE").Int32(static_cast<int>(grids.size())).Zeros(4);
    Record(b, "GS_TYPE").Text("SECONDS", 8);
    Record(b, "VERSION").Text("NTv2.0", 8);
    Record(b, "SYSTEM_F").Text("SOURCE", 8);
    Record(b, "SYSTEM_T").Text("TARGET", 8);
    Record(b, "MAJOR_F").Double(6378206.4);
    Record(b, "MINOR_F").Double(6356583.8);
    Record(b, "MAJOR_T").Double(6378137.0);
    Record(b, "MINOR_T").Double(6356752.314140356);
    for (const SubGrid& g : grids) {
        // Nodes sit on both limits, hence one more than the intervals, and the other 0.5 makes the
        // cast round to nearest. The parent's 10800 / 3600 leads to 4.5 and so 4 rows, the child's
        // 3600 / 1800 to 3.5 and so 3.
        const int rows = static_cast<int>((g.north - g.south) / g.latInc + 1.5);
        const int columns = static_cast<int>((g.west - g.east) / g.lonInc + 1.5);
        Record(b, "SUB_NAME").Text(g.name, 8);
        Record(b, "PARENT").Text(g.parent, 8);
        Record(b, "CREATED").Text("", 8);
        Record(b, "UPDATED").Text("", 8);
        Record(b, "S_LAT").Double(g.south);
        Record(b, "N_LAT").Double(g.north);
        Record(b, "E_LONG").Double(g.east);
        Record(b, "W_LONG").Double(g.west);
        Record(b, "LAT_INC").Double(g.latInc);
        Record(b, "LONG_INC").Double(g.lonInc);
        Record(b, "GS_COUNT").Int32(rows * columns + g.countAdjust).Zeros(4);
        // Row 0 is the south edge and column 0 the east edge, with columns running west; node
        // functions have to count the same way.
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                const auto [lat, lon] = g.node(i, j);
                // A node is 16 bytes: latitude shift, longitude shift, then the two accuracies,
                // left at zero.
                b.Float(lat).Float(lon).Float(0).Float(0);
            }
    }
    b.Text(endText, 16);
    return b.str();
}

// A parent over latitudes 0..3 degrees and west longitudes 0..3 degrees with a one-degree
// spacing, shifts (row, column) seconds; a child over 1..2 degrees with constant shifts of 100.
std::vector<SubGrid> ParentAndChild() {
    // The child's 100 lies far from the parent's shifts, which stay within 0 to 3, so a result
    // shows which of the two grids answered.
    return {
        {"PARENT", "NONE", 0, 10800, 0, 10800, 3600, 3600, [](int i, int j) { return std::pair<float, float>(i, j); }},
        {"CHILD", "PARENT", 3600, 7200, 3600, 7200, 1800, 1800,
         [](int, int) { return std::pair<float, float>(100, 100); }}};
}

// The caller owns the returned object and still has to call Initialize, whose result is often what
// the test is about. The name is widened byte by byte, so it has to be ASCII.
NTv2DatumShift* Shift(const std::string& file, const std::string& bytes) {
    krav_test::WriteDeviceFile(kFolder + file, bytes);
    return new NTv2DatumShift(std::wstring(file.begin(), file.end()));
}

// Each case but the first damages the same file in one way, and the first proves that the
// undamaged file opens. A fault in the child alone must fail Initialize rather than leave the
// parent usable.
TEST(CKRAVNTv2GridFile, refuses_damaged_files_as_a_whole) {
    std::vector<SubGrid> orphan = ParentAndChild();
    orphan[1].parent = "NOBODY";
    std::vector<SubGrid> selfParent = ParentAndChild();
    selfParent[1].parent = "CHILD";
    std::vector<SubGrid> badCount = ParentAndChild();
    badCount[0].countAdjust = 1;
    std::vector<SubGrid> absurdCount = ParentAndChild();
    // 2^28 + 9 nodes of 16 bytes come to 2^32 + 144 bytes, which 32-bit arithmetic would wrap to
    // 144, the true size of the child's nodes. A size check done in 32 bits would therefore not
    // notice.
    absurdCount[1].countAdjust = 1 << 28;
    const std::string good = Ntv2File(ParentAndChild());
    std::string noMain = good;
    noMain.replace(0, 8, "NUM_XXXX");
    std::string noSub = good;
    // The 11 main records end at byte 176, so this overwrites the parent's SUB_NAME key.
    noSub.replace(176, 8, "SUB_XXXX");
    std::string manyFiles = good;
    // Byte 40 is the low byte of the NUM_FILE count, after two 16-byte records and an 8-byte key.
    // The count of 2 becomes 127 here and 0 in the next case.
    manyFiles[40] = '\x7f';
    std::string zeroFiles = good;
    zeroFiles[40] = '\0';
    // The short case loses 200 bytes: the 16-byte end record, the child's 144 bytes of nodes and
    // the last 40 bytes of its header.
    const struct {
        const char* name;
        std::string bytes;
        int initializes;
    } cases[] = {
        {"good", good, 1},
        {"no END record", Ntv2File(ParentAndChild(), "FIN"), 0},
        {"parent not in the file", Ntv2File(orphan), 0},
        {"its own parent", Ntv2File(selfParent), 0},
        {"count not rows times columns", Ntv2File(badCount), 0},
        {"nodes beyond the end", Ntv2File(absurdCount), 0},
        {"short", good.substr(0, good.size() - 200), 0},
        {"main header keyword", noMain, 0},
        {"sub-grid keyword", noSub, 0},
        {"more sub-grids than room", manyFiles, 0},
        {"no sub-grid", zeroFiles, 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<NTv2DatumShift> shift(Shift("damaged.gsb", c.bytes));
        EXPECT_EQ(shift->Initialize(), c.initializes) << c.name;
    }
    NTv2DatumShift missing(L"missing.gsb");
    EXPECT_EQ(missing.Initialize(), 0);
}

// A refused name must fail Initialize and also leave an entry in the error log that quotes it.
TEST(NTv2DatumShift, opens_only_files_of_the_data_folder_itself) {
    // A sound grid where each refused name would lead, so only the name's check keeps it shut.
    const std::string good = Ntv2File(ParentAndChild());
    krav_test::WriteDeviceFile("Program Files/Required Data/Datum/outside.gsb", good);
    krav_test::WriteDeviceFile("outside.gsb", good);
    krav_test::WriteDeviceFile(kFolder + "sub/inside.gsb", good);
    // The names go up, start at the root or go down with either slash, carry a drive prefix, or
    // name no file at all.
    for (const wchar_t* name : {L"..\\outside.gsb", L"../outside.gsb", L"\\outside.gsb", L"/outside.gsb",
                                L"sub\\inside.gsb", L"sub/inside.gsb", L"C:outside.gsb", L"..", L".", L""}) {
        NTv2DatumShift shift(name);
        EXPECT_EQ(shift.Initialize(), 0) << krav::ToAnsi(name);
        const std::string log = krav_test::ReadHostFile(krav_test::DeviceRoot() + "/_err.err");
        // The tab before the name and the line break after it delimit the entry, so the one for
        // ".." cannot pass for the one for ".".
        EXPECT_NE(log.rfind("incorrect input parameters\r\n  in module\tNTv2DatumShift::Initialize\r\n          :\t" +
                            krav::ToAnsi(name) + "\r\n"),
                  std::string::npos)
            << krav::ToAnsi(name);
    }
    // The same bytes open under a plain name, which shows that the content was not the reason for
    // the refusals.
    std::unique_ptr<NTv2DatumShift> plain(Shift("plain.gsb", good));
    EXPECT_EQ(plain->Initialize(), 1);
}

TEST(CKRAVNTv2GridFile, takes_the_deepest_sub_grid_and_the_edge_nodes) {
    // The file is written only after this construction, so the test relies on the constructor not
    // needing it; reading is left to Initialize.
    CKRAVNTv2GridFile file(L"\\" + std::wstring(kFolder.begin(), kFolder.end()) + L"tree.gsb");
    krav_test::WriteDeviceFile(kFolder + "tree.gsb", Ntv2File(ParentAndChild()));
    ASSERT_EQ(file.Initialize(), 1);
    ASSERT_EQ(file.GetSubGridCount(), 2);
    EXPECT_EQ(file.GetGridByName("CHILD")->GetParentName(), "PARENT");
    EXPECT_EQ(file.GetGridByName("CHILD")->GetRowCount(), 3);
    // Points are in degrees and expected shifts in seconds, both positive east, so a grid's
    // longitude shift appears negated. At (-1.5, 1.5) the child's 100 west becomes -100, where the
    // parent would have given -1.5.
    const struct {
        double lon, lat, dLonSeconds, dLatSeconds;
    } cases[] = {
        {-0.5, 0.5, -0.5, 0.5}, // parent, interior
        {-1.5, 1.5, -100, 100}, // in the child
        {-2.5, 2.5, -2.5, 2.5}, // the parent again, outside the child
        {-3.0, 1.5, -3.0, 1.5}, // west edge: the missing column is the edge column
        {-1.0, 3.0, -1.0, 3.0}, // north edge
        {-2.0, 2.0, -100, 100}, // the child's corner belongs to the child
    };
    for (const auto& c : cases) {
        double lon, lat;
        ASSERT_EQ(file.LocalToTrf(c.lon, c.lat, lon, lat), 1) << c.lon << " " << c.lat;
        EXPECT_NEAR((lon - c.lon) * 3600.0, c.dLonSeconds, 1e-9) << c.lon << " " << c.lat;
        EXPECT_NEAR((lat - c.lat) * 3600.0, c.dLatSeconds, 1e-9) << c.lon << " " << c.lat;
    }
    double lon, lat;
    EXPECT_EQ(file.LocalToTrf(0.5, 1.0, lon, lat), 0); // east of the grid
    EXPECT_EQ(file.LocalToTrf(-1.0, 3.1, lon, lat), 0);
}

TEST(CKRAVNTv2GridFile, fails_an_inverse_that_cannot_give_back_its_target) {
    // Shifts that grow by 0.9 degree per degree: the three fixed-point steps cannot settle.
    std::vector<SubGrid> steep = {{"STEEP", "NONE", 0, 36000, 0, 36000, 3600, 3600,
                                   [](int, int j) { return std::pair<float, float>(0, -3240.0f * j); }}};
    krav_test::WriteDeviceFile(kFolder + "steep.gsb", Ntv2File(steep));
    CKRAVNTv2GridFile file(L"\\" + std::wstring(kFolder.begin(), kFolder.end()) + L"steep.gsb");
    ASSERT_EQ(file.Initialize(), 1);
    double lon, lat;
    ASSERT_EQ(file.LocalToTrf(-5.0, 5.0, lon, lat), 1);
    // Longitude -5 is column 5, whose shift of 5 * 3240 = 16200 seconds is 4.5 degrees east.
    EXPECT_NEAR(lon, -0.5, 1e-9);
    // The true answer is -5, which is 4.5 degrees from the target. If the steps start at the
    // target, each keeps 0.9 of the error, so about 3.28 degrees remain after three, and the call
    // has to fail rather than return such a point.
    EXPECT_EQ(file.TrfToLocal(lon, lat, lon, lat), 0);
}

// Peer rows hold longitude and latitude, then the forward result, then the inverse result, all in
// degrees. The inverse is given the same input point, not the forward's result, so each direction
// is compared with PROJ on its own.
TEST(NTv2DatumShift, agrees_with_proj_forward_and_inverse) {
    for (const std::string name : {"ntv2_0_downsampled", "BETA2007"}) {
        std::unique_ptr<NTv2DatumShift> shift(Shift(name + ".gsb", grid_test::TestData(name + ".gsb")));
        ASSERT_EQ(shift->Initialize(), 1) << name;
        const auto rows = grid_test::TestRows(name + "_peer.txt");
        // Keeps an empty or truncated peer file from passing because the loop has nothing to
        // compare.
        ASSERT_GE(rows.size(), 5u);
        for (const auto& r : rows) {
            double lon, lat, h;
            ASSERT_EQ(shift->LocalToTrf(r[0] * kDegree, r[1] * kDegree, 12.5, lon, lat, h), 1) << name;
            EXPECT_NEAR(lon / kDegree, r[2], 1e-9) << name << " " << r[0] << " " << r[1];
            EXPECT_NEAR(lat / kDegree, r[3], 1e-9) << name << " " << r[0] << " " << r[1];
            // The grid shift is horizontal, so the height has to come through exactly.
            EXPECT_EQ(h, 12.5);
            ASSERT_EQ(shift->TrfToLocal(r[0] * kDegree, r[1] * kDegree, 12.5, lon, lat, h), 1) << name;
            EXPECT_NEAR(lon / kDegree, r[4], 1e-9) << name << " " << r[0] << " " << r[1];
            EXPECT_NEAR(lat / kDegree, r[5], 1e-9) << name << " " << r[0] << " " << r[1];
        }
    }
}

// The shift can jump where one grid takes over from another, so a target near an edge may have no
// usable answer. The inverse may then decline, but whatever it does answer must lead back to the
// target.
TEST(NTv2DatumShift, inverse_gives_back_its_target_through_the_forward_where_sub_grids_meet) {
    std::unique_ptr<NTv2DatumShift> shift(
        Shift("ntv2_0_downsampled.gsb", grid_test::TestData("ntv2_0_downsampled.gsb")));
    ASSERT_EQ(shift->Initialize(), 1);
    CKRAVNTv2GridFile& file = shift->GridFile();
    EXPECT_TRUE(file.GetGridByName("ALbanff")->GetParentName() == "CAwest");
    CKRAVNTv2SubGridFile* winsor = file.GetGridByName("ONwinsor");
    ASSERT_NE(winsor, nullptr);
    // Targets in strips across the child's four edges (41.917 and 42.417 N, 81.75 and 83.167 W): in
    // them the answer lies in the other grid than the target.
    const double south = 41.0 + 55.0 / 60.0, north = 42.0 + 25.0 / 60.0, east = -81.75, west = -83.0 - 10.0 / 60.0;
    int answered = 0, crossed = 0;
    for (int along = 0; along <= 40; ++along)
        for (int across = -20; across <= 20; ++across) {
            // Each strip reaches 20 steps of 2e-5 degree, or 0.0004 degree, to either side of its
            // edge, while t runs from one end of the edge to the other.
            const double d = 2e-5 * across, t = along / 40.0;
            const double targets[4][2] = {{east + d, south + (north - south) * t},
                                          {west + d, south + (north - south) * t},
                                          {west + (east - west) * t, south + d},
                                          {west + (east - west) * t, north + d}};
            for (const auto& target : targets) {
                const double lon = target[0], lat = target[1];
                double localLon, localLat, backLon, backLat;
                // A refusal is accepted here; the total checked after the loops keeps refusals
                // rare.
                if (!file.TrfToLocal(lon, lat, localLon, localLat))
                    continue;
                ++answered;
                // IsInGrid works in the grid's own units, hence the factor -3600 for longitudes. A
                // difference between the two results means that target and answer lie on opposite
                // sides of the child's edge.
                if (winsor->IsInGrid(-3600.0 * lon, 3600.0 * lat) !=
                    winsor->IsInGrid(-3600.0 * localLon, 3600.0 * localLat))
                    ++crossed;
                ASSERT_EQ(file.LocalToTrf(localLon, localLat, backLon, backLat), 1);
                EXPECT_NEAR(backLon, lon, 1e-10) << lon << " " << lat;
                EXPECT_NEAR(backLat, lat, 1e-10) << lon << " " << lat;
            }
        }
    // 4 * 41 * 41 = 6724 targets are tried, and more than 6051 of them must get an answer.
    EXPECT_GT(answered, 4 * 41 * 41 * 9 / 10);
    EXPECT_GT(crossed, 10);
}

// Converting an edge point to radians can push it just outside the grid. That rounding must be
// absorbed, while a point 1e-9 degree out, about a tenth of a millimetre, must still be refused.
TEST(NTv2DatumShift, takes_points_on_the_grid_edges_in_radians_as_in_degrees) {
    // BETA2007 spans 5.5 to 15.667 E and 47 to 55.3 N; a synthetic grid with a north edge at 52 N,
    // where the radians of the edge land one unit of the last place north of it.
    const std::vector<SubGrid> north52 = {{"NORTH52", "NONE", 147600, 187200, -36000, 19800, 1800, 1800,
                                           [](int i, int j) { return std::pair<float, float>(0.5f * i, 0.25f * j); }}};
    const std::string beta = grid_test::TestData("BETA2007.gsb");
    constexpr double kOff = 1e-9; // degrees beyond the edge
    const struct {
        const char* file;
        std::string bytes;
        double lon, lat, beyondLon, beyondLat;
    } cases[] = {
        {"BETA2007.gsb", beta, 5.5, 50.0, 5.5 - kOff, 50.0},
        {"BETA2007.gsb", beta, 15.0 + 2.0 / 3.0, 50.0, 15.0 + 2.0 / 3.0 + kOff, 50.0},
        {"BETA2007.gsb", beta, 10.0, 47.0, 10.0, 47.0 - kOff},
        {"BETA2007.gsb", beta, 10.0, 55.3, 10.0, 55.3 + kOff},
        {"north52.gsb", Ntv2File(north52), 2.0, 52.0, 2.0, 52.0 + kOff},
    };
    for (const auto& c : cases) {
        std::unique_ptr<NTv2DatumShift> shift(Shift(c.file, c.bytes));
        ASSERT_EQ(shift->Initialize(), 1);
        double degLon, degLat, lon, lat, h;
        // Called in degrees, the grid file gets the edge without a conversion, so its answer
        // serves as the reference for the radian call.
        ASSERT_EQ(shift->GridFile().LocalToTrf(c.lon, c.lat, degLon, degLat), 1) << c.file << " " << c.lon;
        ASSERT_EQ(shift->LocalToTrf(c.lon * kDegree, c.lat * kDegree, 0.0, lon, lat, h), 1)
            << c.file << " " << c.lon << " " << c.lat;
        EXPECT_NEAR(lon / kDegree, degLon, 1e-12);
        EXPECT_NEAR(lat / kDegree, degLat, 1e-12);
        EXPECT_EQ(shift->LocalToTrf(c.beyondLon * kDegree, c.beyondLat * kDegree, 0.0, lon, lat, h), 0)
            << c.file << " " << c.beyondLon << " " << c.beyondLat;
    }
}

TEST(CKRAVNTv2GridFile, nodes_held_in_blocks_give_the_same_shifts_as_a_grid_held_whole) {
    krav_test::WriteDeviceFile(kFolder + "blocks.gsb", grid_test::TestData("ntv2_0_downsampled.gsb"));
    const std::wstring path = L"\\" + std::wstring(kFolder.begin(), kFolder.end()) + L"blocks.gsb";
    CKRAVNTv2GridFile whole(path), blocks(path);
    // Blocks of two rows, three kept: every sub-grid is read in pieces and blocks are dropped.
    blocks.SetCacheLimits({64, 2 * 2 * sizeof(float) * 30, 3});
    ASSERT_EQ(whole.Initialize(), 1);
    ASSERT_EQ(blocks.Initialize(), 1);
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const double lat = 41.0 + 18.0 * i / 40.0, lon = -141.0 + 96.0 * j / 40.0;
            // Zeroed so that the comparisons read defined values even if a call fails without
            // writing its outputs.
            double a[2] = {0, 0}, b[2] = {0, 0};
            const int forward = whole.LocalToTrf(lon, lat, a[0], a[1]);
            ASSERT_EQ(blocks.LocalToTrf(lon, lat, b[0], b[1]), forward);
            // Exact equality, not a tolerance: how nodes are held may change where they are read
            // from, but not the arithmetic done on them.
            EXPECT_EQ(a[0], b[0]);
            EXPECT_EQ(a[1], b[1]);
            const int inverse = whole.TrfToLocal(lon, lat, a[0], a[1]);
            ASSERT_EQ(blocks.TrfToLocal(lon, lat, b[0], b[1]), inverse);
            EXPECT_EQ(a[0], b[0]);
            EXPECT_EQ(a[1], b[1]);
        }
}

} // namespace
