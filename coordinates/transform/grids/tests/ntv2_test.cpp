#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/ntv2_datum_shift.h"
#include "coordinates/transform/grids/tests/grid_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
const std::string kFolder = "Program Files/Required Data/Datum/NTV2/";

struct SubGrid {
    std::string name, parent;
    double south, north, east, west, latInc, lonInc; // seconds, longitudes positive west
    // Latitude and longitude shift (seconds, west positive) of node (row, column).
    std::function<std::pair<float, float>(int, int)> node;
    int countAdjust = 0;
};

grid_test::Bytes& Record(grid_test::Bytes& b, const std::string& key) {
    return b.Text(key, 8);
}

std::string Ntv2File(const std::vector<SubGrid>& grids, const std::string& endText = "END") {
    grid_test::Bytes b;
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
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                const auto [lat, lon] = g.node(i, j);
                b.Float(lat).Float(lon).Float(0).Float(0);
            }
    }
    b.Text(endText, 16);
    return b.str();
}

// A parent over latitudes 0..3 degrees and west longitudes 0..3 degrees with a one-degree
// spacing, shifts (row, column) seconds; a child over 1..2 degrees with constant shifts of 100.
std::vector<SubGrid> ParentAndChild() {
    return {
        {"PARENT", "NONE", 0, 10800, 0, 10800, 3600, 3600, [](int i, int j) { return std::pair<float, float>(i, j); }},
        {"CHILD", "PARENT", 3600, 7200, 3600, 7200, 1800, 1800,
         [](int, int) { return std::pair<float, float>(100, 100); }}};
}

NTv2DatumShift* Shift(const std::string& file, const std::string& bytes) {
    krav_test::WriteDeviceFile(kFolder + file, bytes);
    return new NTv2DatumShift(std::wstring(file.begin(), file.end()));
}

TEST(CKRAVNTv2GridFile, refuses_damaged_files_as_a_whole) {
    std::vector<SubGrid> orphan = ParentAndChild();
    orphan[1].parent = "NOBODY";
    std::vector<SubGrid> selfParent = ParentAndChild();
    selfParent[1].parent = "CHILD";
    std::vector<SubGrid> badCount = ParentAndChild();
    badCount[0].countAdjust = 1;
    std::vector<SubGrid> absurdCount = ParentAndChild();
    absurdCount[1].countAdjust = 1 << 28;
    const std::string good = Ntv2File(ParentAndChild());
    std::string noMain = good;
    noMain.replace(0, 8, "NUM_XXXX");
    std::string noSub = good;
    noSub.replace(176, 8, "SUB_XXXX");
    std::string manyFiles = good;
    manyFiles[40] = '\x7f';
    std::string zeroFiles = good;
    zeroFiles[40] = '\0';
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

TEST(CKRAVNTv2GridFile, takes_the_deepest_sub_grid_and_the_edge_nodes) {
    CKRAVNTv2GridFile file(L"\\" + std::wstring(kFolder.begin(), kFolder.end()) + L"tree.gsb");
    krav_test::WriteDeviceFile(kFolder + "tree.gsb", Ntv2File(ParentAndChild()));
    ASSERT_EQ(file.Initialize(), 1);
    ASSERT_EQ(file.GetSubGridCount(), 2);
    EXPECT_EQ(file.GetGridByName("CHILD")->GetParentName(), "PARENT");
    EXPECT_EQ(file.GetGridByName("CHILD")->GetRowCount(), 3);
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
    EXPECT_NEAR(lon, -0.5, 1e-9);
    EXPECT_EQ(file.TrfToLocal(lon, lat, lon, lat), 0);
}

TEST(NTv2DatumShift, agrees_with_proj_forward_and_inverse) {
    for (const std::string name : {"ntv2_0_downsampled", "BETA2007"}) {
        std::unique_ptr<NTv2DatumShift> shift(Shift(name + ".gsb", grid_test::TestData(name + ".gsb")));
        ASSERT_EQ(shift->Initialize(), 1) << name;
        const auto rows = grid_test::TestRows(name + "_peer.txt");
        ASSERT_GE(rows.size(), 5u);
        for (const auto& r : rows) {
            double lon, lat, h;
            ASSERT_EQ(shift->LocalToTrf(r[0] * kDegree, r[1] * kDegree, 12.5, lon, lat, h), 1) << name;
            EXPECT_NEAR(lon / kDegree, r[2], 1e-9) << name << " " << r[0] << " " << r[1];
            EXPECT_NEAR(lat / kDegree, r[3], 1e-9) << name << " " << r[0] << " " << r[1];
            EXPECT_EQ(h, 12.5);
            ASSERT_EQ(shift->TrfToLocal(r[0] * kDegree, r[1] * kDegree, 12.5, lon, lat, h), 1) << name;
            EXPECT_NEAR(lon / kDegree, r[4], 1e-9) << name << " " << r[0] << " " << r[1];
            EXPECT_NEAR(lat / kDegree, r[5], 1e-9) << name << " " << r[0] << " " << r[1];
        }
    }
}

TEST(NTv2DatumShift, keeps_the_inverse_in_the_sub_grid_of_its_target_near_a_border) {
    std::unique_ptr<NTv2DatumShift> shift(
        Shift("ntv2_0_downsampled.gsb", grid_test::TestData("ntv2_0_downsampled.gsb")));
    ASSERT_EQ(shift->Initialize(), 1);
    CKRAVNTv2GridFile& file = shift->GridFile();
    CKRAVNTv2SubGridFile* winsor = file.GetGridByName("ONwinsor");
    CKRAVNTv2SubGridFile* east = file.GetGridByName("CAeast");
    ASSERT_NE(winsor, nullptr);
    ASSERT_NE(east, nullptr);
    EXPECT_TRUE(file.GetGridByName("ALbanff")->GetParentName() == "CAwest");
    // Targets just inside and just outside the child's east edge (81.75 degrees west).
    for (const double lon : {-81.7501, -81.7499}) {
        CKRAVNTv2SubGridFile* home = lon < -81.75 ? winsor : east;
        double localLon, localLat;
        ASSERT_EQ(file.TrfToLocal(lon, 42.2, localLon, localLat), 1);
        double backLon, backLat;
        ASSERT_EQ(home->LocalToTrf(localLon, localLat, backLon, backLat), 1);
        EXPECT_NEAR(backLon, lon, 1e-10);
        EXPECT_NEAR(backLat, 42.2, 1e-10);
    }
}

} // namespace
