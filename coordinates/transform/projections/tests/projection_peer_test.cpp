// Every projection against PROJ: the rows of data/peer_projections.txt (cs2cs on the system's own
// ellipsoid, made by data/make_peer_data.py) projected forward and the projected points inverted,
// within 1 mm (the inverse as a distance on the ground) where the system computes the projection
// exactly. Three systems compute from published constants instead, and are held to what those
// constants give against PROJ's exact projection:
//   eov_hd72        the Hungarian series with their rounded built-in constants: 4 mm;
//   lcc27_alaska10  the eleven zone constants as printed in the state-plane tables: 2 mm;
//   tm27_arizona_east  the classical state-plane formulas within 0.7 deg of the meridian: 5 mm.
#include "coordinates/transform/projections/tests/projection_fixture.h"
#include "coordinates/transform/projections/tests/projection_systems.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using projection_test::GroundDistance;
using projection_test::StartedProjection;

struct PeerRow {
    bool forward;
    double in1, in2, out1, out2;
};

std::map<std::string, std::vector<PeerRow>> ReadPeerRows() {
    std::map<std::string, std::vector<PeerRow>> cases;
    std::string key;
    projection_test::ForEachPeerLine(VELTRA_TEST_DATA "/peer_projections.txt",
                                     [&](const std::string& kind, std::istream& fields) {
                                         if (kind == "case") {
                                             fields >> key;
                                             return;
                                         }
                                         PeerRow row{};
                                         fields >> row.in1 >> row.in2 >> row.out1 >> row.out2;
                                         row.forward = kind == "fwd";
                                         cases[key].push_back(row);
                                     });
    return cases;
}

double ToleranceOf(const std::string& key) {
    if (key == "eov_hd72")
        return 0.004;
    if (key == "lcc27_alaska10")
        return 0.002;
    if (key == "tm27_arizona_east")
        return 0.005;
    return 0.001;
}

TEST(ProjectionPeer, every_system_agrees_with_proj_within_its_tolerance) {
    const auto cases = ReadPeerRows();
    ASSERT_EQ(cases.size(), 17u);
    for (const auto& [key, rows] : cases) {
        SCOPED_TRACE(key);
        StartedProjection started(projection_test::SystemWkt(key));
        ASSERT_EQ(started.ok, 1);
        const double tolerance = ToleranceOf(key);
        for (const PeerRow& row : rows) {
            SCOPED_TRACE(testing::Message() << (row.forward ? "forward " : "inverse ") << row.in1 << " " << row.in2);
            if (row.forward) {
                double first, second;
                started.Forward(row.in2, row.in1, first, second);
                EXPECT_NEAR(first, row.out1, tolerance);
                EXPECT_NEAR(second, row.out2, tolerance);
            } else {
                double latitude, longitude;
                started.Inverse(row.in1, row.in2, latitude, longitude);
                EXPECT_LT(GroundDistance(latitude, longitude, row.out2, row.out1), tolerance);
            }
        }
    }
}

} // namespace
