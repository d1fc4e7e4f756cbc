// Systems read from the WKT1_GDAL texts PROJ writes (data/wkt_peer/<code>.wkt), in the library's
// own mode and as a ".prj" file: each converts as PROJ converts its EPSG system, within 1 mm, and so
// does the text the library writes of it, whose axes are the ones PROJ gives the system. Peer rows
// from data/make_wkt_peer_data.py.
#include "coordinates/transform/projections/tests/projection_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using projection_test::StartedProjection;

struct PeerSystem {
    std::vector<std::string> axes;         // PROJ's directions; empty for a polar system
    std::vector<std::vector<double>> rows; // longitude, latitude, first, second
};

std::map<std::string, PeerSystem> ReadPeerSystems() {
    std::map<std::string, PeerSystem> systems;
    std::string code;
    projection_test::ForEachPeerLine(VELTRA_TEST_DATA "/wkt_peer.txt",
                                     [&](const std::string& kind, std::istream& fields) {
                                         if (kind == "system") {
                                             fields >> code;
                                         } else if (kind == "axes") {
                                             std::string first, second;
                                             fields >> first >> second;
                                             systems[code].axes = {first, second};
                                         } else {
                                             std::vector<double> row(4);
                                             fields >> row[0] >> row[1] >> row[2] >> row[3];
                                             systems[code].rows.push_back(row);
                                         }
                                     });
    return systems;
}

std::wstring ReadText(const std::string& code) {
    std::ifstream in(VELTRA_TEST_DATA "/wkt_peer/" + code + ".wkt");
    std::string text;
    std::getline(in, text);
    return std::wstring(text.begin(), text.end());
}

const char* DirectionWord(int orientation) {
    switch (orientation) {
    case CS_AO_North:
        return "north";
    case CS_AO_South:
        return "south";
    case CS_AO_East:
        return "east";
    case CS_AO_West:
        return "west";
    default:
        return "other";
    }
}

void ExpectAsProj(StartedProjection& system, const PeerSystem& peer) {
    ASSERT_EQ(system.ok, 1);
    system.DropDatumShift();
    for (const auto& r : peer.rows) {
        double first, second;
        system.Forward(r[1], r[0], first, second);
        EXPECT_NEAR(first, r[2], 1e-3) << r[0] << " " << r[1];
        EXPECT_NEAR(second, r[3], 1e-3) << r[0] << " " << r[1];
    }
}

TEST(PeerWktTexts, convert_as_proj_and_are_written_back_with_the_axes_proj_gives_them) {
    const auto systems = ReadPeerSystems();
    ASSERT_EQ(systems.size(), 5u);
    for (const auto& [code, peer] : systems) {
        ASSERT_EQ(peer.rows.size(), 20u) << code;
        // "Polar_Stereographic" is a projection-file name: the library's own is "Stereographic".
        const std::vector<bool> modes = code == "3031" ? std::vector<bool>{true} : std::vector<bool>{false, true};
        for (const bool prjFile : modes) {
            SCOPED_TRACE(code + (prjFile ? " as a .prj file" : " in the library's mode"));
            StartedProjection read(ReadText(code), prjFile);
            ASSERT_TRUE(read.read);
            ExpectAsProj(read, peer);
            const std::wstring written = read.system->GetWKT();
            StartedProjection again(written);
            ASSERT_TRUE(again.read);
            ExpectAsProj(again, peer);
            for (size_t i = 0; i < peer.axes.size(); ++i)
                EXPECT_EQ(DirectionWord(again.system->GetAxis(static_cast<int>(i))->Orientation), peer.axes[i]);
        }
    }
}

} // namespace
