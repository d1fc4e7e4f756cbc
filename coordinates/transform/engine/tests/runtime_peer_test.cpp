// The runtime against PROJ: every row of peer_projections.txt (cs2cs, made by make_peer_data.py)
// converted forward with TransFromLGWGS84 and back with TransIntoLGWGS84.
//
// The transverse Mercator series of the system (USGS, Snyder 8-9 to 8-18, meridian arc to e^6)
// give grid coordinates within 1 mm of PROJ's exact method everywhere in the table, but their
// inverse is only good to a fraction of a millimetre inside a zone: the inverse rows are therefore
// held to ground distances, 0.5 mm within 3 degrees of the central meridian and 3 mm to 4 degrees.
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/krav_math.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PeerRow {
    bool forward;
    double in1, in2, out1, out2;
};

struct PeerCase {
    std::string label;
    bool geographic;
    double centralMeridian;
    std::wstring wkt;
    std::vector<PeerRow> rows;
};

std::vector<PeerCase> ReadCases() {
    std::vector<PeerCase> cases;
    std::ifstream in(VELTRA_TEST_DATA "/peer_projections.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("case\t", 0) == 0) {
            std::istringstream header(line.substr(5));
            PeerCase peer;
            std::string meridian, wkt;
            std::getline(header, peer.label, '\t');
            std::getline(header, meridian, '\t');
            std::getline(header, wkt);
            peer.geographic = meridian == "-";
            peer.centralMeridian = peer.geographic ? 0.0 : std::stod(meridian);
            peer.wkt = text::Utf8ToWide(wkt);
            cases.push_back(peer);
            continue;
        }
        std::istringstream fields(line);
        std::string kind;
        PeerRow row{};
        fields >> kind >> row.in1 >> row.in2 >> row.out1 >> row.out2;
        row.forward = kind == "fwd";
        cases.back().rows.push_back(row);
    }
    return cases;
}

// Metres on the ground between two nearby (longitude, latitude) points in degrees.
double GroundDistance(double lon1, double lat1, double lon2, double lat2) {
    return std::hypot(lat1 - lat2, (lon1 - lon2) * std::cos(lat2 * krav::kDegToRad)) * 111195.0;
}

TEST(CKRAVCoordinateSystem, agrees_with_cs2cs_for_transverse_mercator_and_geographic_systems) {
    const std::vector<PeerCase> cases = ReadCases();
    ASSERT_EQ(cases.size(), 5u);
    for (const PeerCase& peer : cases) {
        SCOPED_TRACE(peer.label);
        CTULMCoordinateSystemFactory factory;
        const CS_CoordinateSystem* system = factory.CreateFromWKT(peer.wkt.c_str());
        ASSERT_NE(system, nullptr);
        CKRAVCoordinateSystem runtime;
        ASSERT_EQ(runtime.StartTransfo(system), 1);
        ASSERT_GT(peer.rows.size(), 40u);
        for (const PeerRow& row : peer.rows) {
            SCOPED_TRACE(testing::Message() << (row.forward ? "forward " : "inverse ") << row.in1 << " " << row.in2);
            if (row.forward) {
                CKRAVGeoPos wgs(row.in2 * krav::kDegToRad, row.in1 * krav::kDegToRad, 0.0);
                CKRAVGeoPosTrans out;
                ASSERT_EQ(runtime.TransFromLGWGS84(wgs, out), 1);
                if (peer.geographic) {
                    // A geographic system gives latitude in x and longitude in y, in its degrees.
                    EXPECT_NEAR(out.x, row.out2, 1e-9);
                    EXPECT_NEAR(out.y, row.out1, 1e-9);
                } else {
                    EXPECT_NEAR(out.x, row.out1, 0.001);
                    EXPECT_NEAR(out.y, row.out2, 0.001);
                }
                continue;
            }
            CKRAVGeoPos in = peer.geographic ? CKRAVGeoPos(row.in2, row.in1, 0.0) : CKRAVGeoPos(row.in1, row.in2, 0.0);
            CKRAVGeoPos wgs;
            ASSERT_EQ(runtime.TransIntoLGWGS84(in, wgs), 1);
            const double lat = wgs.x * krav::kRadToDeg, lon = wgs.y * krav::kRadToDeg;
            if (peer.geographic) {
                EXPECT_NEAR(lat, row.out2, 1e-9);
                EXPECT_NEAR(lon, row.out1, 1e-9);
            } else {
                const double fromMeridian = std::fabs(row.out1 - peer.centralMeridian);
                EXPECT_LT(GroundDistance(lon, lat, row.out1, row.out2), fromMeridian <= 3.0 ? 0.0005 : 0.003);
            }
        }
    }
}

} // namespace
