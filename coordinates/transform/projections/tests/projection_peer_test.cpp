// Every projection against PROJ: the rows of data/peer_projections.txt (cs2cs on the system's own
// ellipsoid, made by data/make_peer_data.py) projected forward and the projected points inverted,
// each within 1 mm (the inverse as a distance on the ground).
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

std::map<std::string, std::vector<PeerRow>> ReadPeerRows()
{
    std::map<std::string, std::vector<PeerRow>> cases;
    std::ifstream in(VELTRA_TEST_DATA "/peer_projections.txt");
    std::string line, key;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "case") {
            fields >> key;
            continue;
        }
        PeerRow row{};
        fields >> row.in1 >> row.in2 >> row.out1 >> row.out2;
        row.forward = kind == "fwd";
        cases[key].push_back(row);
    }
    return cases;
}

TEST(ProjectionPeer, every_system_agrees_with_proj_within_a_millimetre)
{
    const auto cases = ReadPeerRows();
    ASSERT_EQ(cases.size(), 17u);
    for (const auto& [key, rows] : cases) {
        SCOPED_TRACE(key);
        StartedProjection started(projection_test::SystemWkt(key));
        ASSERT_EQ(started.ok, 1);
        for (const PeerRow& row : rows) {
            SCOPED_TRACE(testing::Message() << (row.forward ? "forward " : "inverse ") << row.in1 << " " << row.in2);
            if (row.forward) {
                double first, second;
                started.Forward(row.in2, row.in1, first, second);
                EXPECT_NEAR(first, row.out1, 0.001);
                EXPECT_NEAR(second, row.out2, 0.001);
            } else {
                double latitude, longitude;
                started.Inverse(row.in1, row.in2, latitude, longitude);
                EXPECT_LT(GroundDistance(latitude, longitude, row.out2, row.out1), 0.001);
            }
        }
    }
}

} // namespace
