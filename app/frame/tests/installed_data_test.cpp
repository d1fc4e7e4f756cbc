// Positions converted as the program converts them, on a device root that data/install.sh filled
// (VELTRA_INSTALLED_ROOT): NAD27 through the NADCON grids, DHDN through BETA2007 and EGM96 heights
// from the world geoid agree with PROJ's cs2cs on the same grids (data/tests/installed_peer.txt,
// made by data/tests/peer/make_installed_peer.sh), and none of it writes to the grid error log.
#include "app/receiver/converter.h"
#include "app/receiver/position/job_coord_system.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The datum names no grid file. Its TOWGS84 shift is only an approximation, off by metres, so
// agreement within 1e-8 degrees shows that the grids were used.
const wchar_t* const kNad27 =
    L"GEOGCS[\"NAD27\",DATUM[\"North_American_Datum_1927\",SPHEROID[\"Clarke 1866\",6378206.4,294.9786982],"
    L"TOWGS84[-8,160,176,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],"
    L"AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
// Here the grid file is named inside the datum name, after "=NTv2,". The TOWGS84 values are again
// much too coarse to meet the tolerance.
const wchar_t* const kDhdn =
    L"GEOGCS[\"DHDN\",DATUM[\"DHDN=NTv2,BETA2007.gsb\",SPHEROID[\"Bessel 1841\",6377397.155,299.1528128],"
    L"TOWGS84[598.1,73.7,418.2,0.202,0.045,-2.455,6.7]],PRIMEM[\"Greenwich\",0],"
    L"UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
// The datum is WGS 84 with a zero shift, so longitude and latitude should come back unchanged and
// only the height moves. That is why this case compares heights and has the tightest horizontal
// tolerance.
const wchar_t* const kWgs84Egm96 =
    L"COMPD_CS[\"WGS 84 + EGM96 height\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
    L"298.257223563],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],"
    L"AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]],VERT_CS[\"EGM96 height\",VERT_DATUM[\"EGM96\",2005],"
    L"UNIT[\"Meters\",1],AXIS[\"Up\",UP]]]";

struct PeerRow {
    double lon, lat, h, lonOut, latOut, hOut;
};

// Groups the rows by their first word. A line without a name and six numbers after it is skipped,
// and a file that cannot be opened gives an empty map, which the test reports as missing rows.
std::map<std::string, std::vector<PeerRow>> PeerRows() {
    std::ifstream in(VELTRA_SOURCE_ROOT "/data/tests/installed_peer.txt");
    std::map<std::string, std::vector<PeerRow>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        PeerRow r{};
        if (fields >> name >> r.lon >> r.lat >> r.h >> r.lonOut >> r.latOut >> r.hOut)
            rows[name].push_back(r);
    }
    return rows;
}

class InstalledDevice : public testing::Test {
protected:
    // Runs once for the whole suite. The device root is set before ProgramFile() is asked for and
    // the library started.
    static void SetUpTestSuite() {
        const char* root = std::getenv("VELTRA_INSTALLED_ROOT");
        ASSERT_NE(root, nullptr) << "VELTRA_INSTALLED_ROOT names no installed device root";
        ASSERT_TRUE(files::SetDeviceRoot(root));
        KRAVStartLibrary(root, files::ProgramFile().c_str());
    }
    // Relies on the variable being set, which SetUpTestSuite has checked.
    static std::filesystem::path ErrorLog() {
        return std::filesystem::path(std::getenv("VELTRA_INSTALLED_ROOT")) / "_err.err";
    }
};

TEST_F(InstalledDevice, converts_as_cs2cs_does_on_the_same_grids) {
    const auto peer = PeerRows();
    const struct {
        const char* name;
        const wchar_t* system;
        double degrees; // horizontal tolerance (1e-8 degrees is about a millimetre)
        double metres;  // height tolerance, or a negative value when the height is not compared
    } cases[] = {
        {"nad27", kNad27, 1e-8, -1},
        {"dhdn", kDhdn, 1e-8, -1},
        {"egm96", kWgs84Egm96, 1e-9, 0.001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this check a case with no rows would end in an exception from at() below, with
        // no hint of the reason.
        ASSERT_GE(peer.count(c.name), 1u) << "no peer rows";
        // Each case converts from WGS 84 into its own system, so a peer row holds the WGS 84
        // position first and the expected result after it.
        const std::unique_ptr<Converter> converter(CreateConverter(GetWgs84Wkt(), c.system));
        ASSERT_TRUE(converter);
        for (const PeerRow& r : peer.at(c.name)) {
            SCOPED_TRACE(testing::Message() << r.lon << " " << r.lat);
            double lon, lat, h;
            converter->Convert(r.lon, r.lat, r.h, lon, lat, h);
            EXPECT_NEAR(lon, r.lonOut, c.degrees);
            EXPECT_NEAR(lat, r.latOut, c.degrees);
            // The tolerance of -1 skips the height for nad27 and dhdn, whose rows are compared
            // horizontally only.
            if (c.metres >= 0) {
                EXPECT_NEAR(h, r.hOut, c.metres);
            }
        }
    }
    // Checked after all cases, so one look covers every conversion. The log must not exist
    // beforehand either, as an old one would fail the test too.
    EXPECT_FALSE(std::filesystem::exists(ErrorLog())) << "the conversions reported a missing or damaged grid";
}

} // namespace
