// Grid shifts against PROJ's hgridshift on seeded random points per grid, inside, outside and on
// the edges (rows of make_seeded_peer.py; "*" where PROJ refuses a shift).
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/nadcon_trans.h"
#include "coordinates/transform/grids/ntv2_datum_shift.h"
#include "coordinates/transform/grids/tests/grid_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// The last rows of each file lie on the grid's edges.
constexpr size_t kEdgeRows = 12;

struct PeerRow {
    double lon, lat;
    bool forward, inverse; // whether PROJ gave the shift
    double forwardLon, forwardLat, inverseLon, inverseLat;
};

std::vector<PeerRow> PeerRows(const std::string& name) {
    std::vector<PeerRow> rows;
    std::istringstream in(grid_test::TestData(name));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string cell[6];
        for (std::string& c : cell)
            fields >> c;
        auto number = [](const std::string& text) { return text == "*" ? 0.0 : std::stod(text); };
        rows.push_back({number(cell[0]), number(cell[1]), cell[2] != "*", cell[4] != "*", number(cell[2]),
                        number(cell[3]), number(cell[4]), number(cell[5])});
    }
    return rows;
}

// A grid's shift in degrees (longitude, latitude); false when it gives none.
using Shift = std::function<bool(bool forward, double lon, double lat, double& outLon, double& outLat)>;

// Every point PROJ shifts, ours shifts to within the tolerance, and every point it refuses ours
// refuses; on the edges an inverse whose estimate leaves the grid may be refused by ours alone.
void Compare(const std::string& file, const Shift& shift, double tolerance) {
    const std::vector<PeerRow> rows = PeerRows(file);
    ASSERT_EQ(rows.size(), 332u) << file;
    int compared = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const PeerRow& r = rows[k];
        SCOPED_TRACE(file + " " + std::to_string(r.lon) + " " + std::to_string(r.lat));
        double lon = 0.0, lat = 0.0;
        ASSERT_EQ(shift(true, r.lon, r.lat, lon, lat), r.forward);
        if (r.forward) {
            EXPECT_NEAR(lon, r.forwardLon, tolerance);
            EXPECT_NEAR(lat, r.forwardLat, tolerance);
            ++compared;
        }
        const bool inverse = shift(false, r.lon, r.lat, lon, lat);
        if (k + kEdgeRows < rows.size() || inverse) {
            ASSERT_EQ(inverse, r.inverse);
        }
        if (inverse) {
            EXPECT_NEAR(lon, r.inverseLon, tolerance);
            EXPECT_NEAR(lat, r.inverseLat, tolerance);
        }
    }
    EXPECT_GT(compared, 300);
}

TEST(NTv2DatumShift, agrees_with_proj_on_seeded_points_in_radians) {
    for (const std::string name : {"BETA2007", "ntv2_0_downsampled"}) {
        krav_test::WriteDeviceFile("Program Files/Required Data/Datum/NTV2/" + name + ".gsb",
                                   grid_test::TestData(name + ".gsb"));
        auto ntv2 = std::make_unique<NTv2DatumShift>(std::wstring(name.begin(), name.end()) + L".gsb");
        ASSERT_EQ(ntv2->Initialize(), 1);
        Compare(
            "seeded_" + name + "_peer.txt",
            [&](bool forward, double lon, double lat, double& outLon, double& outLat) {
                double h;
                const int done = forward ? ntv2->LocalToTrf(lon * kDegree, lat * kDegree, 0.0, outLon, outLat, h)
                                         : ntv2->TrfToLocal(lon * kDegree, lat * kDegree, 0.0, outLon, outLat, h);
                outLon /= kDegree;
                outLat /= kDegree;
                return done == 1;
            },
            1e-9);
    }
}

TEST(CTNadconTrans, agrees_with_proj_on_seeded_points_of_the_conus_grid) {
    for (const char* extension : {".las", ".los"})
        krav_test::WriteDeviceFile(std::string("nad/seeded/conus") + extension,
                                   grid_test::TestData(std::string("conus") + extension));
    CTNadconTrans nadcon(CTNadconTrans::NADCON);
    ASSERT_NE(nadcon.update(0, "\\nad\\seeded"), nullptr);
    // PROJ uses the node values as stored; the grid's own rounding of them moves a shift by less
    // than 1.4e-9 degrees.
    Compare(
        "seeded_conus_peer.txt",
        [&](bool forward, double lon, double lat, double& outLon, double& outLat) {
            return (forward ? nadcon.TransForward(lat, lon, outLat, outLon, nullptr, nullptr)
                            : nadcon.TransBackward(lat, lon, outLat, outLon, nullptr, nullptr)) == 1;
        },
        2e-9);
}

} // namespace
