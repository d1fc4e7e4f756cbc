// The delivered system list (data/program/Predefined.csl, made by tools/coordsys): every line is
// listed under its three-level name, starts a transformation and converts like PROJ.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/coordsys/system_catalogue.h"
#include "app/coordsys/system_list_file.h"
#include "app/coordsys/system_names.h"
#include "app/coordsys/tests/peer_rows.h"
#include "coordinates/objects/coordinate_system_factory.h"
#include "platform/files/device_folders.h"
#include "platform/files/tests/temp_root.h"
#include "platform/text/code_page.h"

namespace coordsys {
namespace {

// The path is joined by literal concatenation, so VELTRA_SOURCE_ROOT must expand to a quoted
// string.
const char kDeliveredList[] = VELTRA_SOURCE_ROOT "/data/program/Predefined.csl";

// Holds the list twice: a copy under the temporary root for the catalogue to load, and the source
// file's own content in bytes_ and lines_ as the expected values.
class DeliveredSystems : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        // copy_file does not create missing folders, so the target folder has to exist first.
        std::filesystem::create_directories(Host("Program Files/Veltra Field"));
        std::filesystem::copy_file(kDeliveredList, Host("Program Files/Veltra Field/Predefined.csl"));
        // Binary mode keeps the line ends as stored; the byte checks for ";\n" depend on that.
        std::ifstream in(kDeliveredList, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        lines_ = SplitListLines(bytes_);
    }

    std::string bytes_;
    std::vector<std::wstring> lines_;
};

TEST_F(DeliveredSystems, every_line_is_listed_under_its_three_level_name) {
    // Every line fits the device's line buffer and ends with ";" and a line feed.
    size_t terminators = 0;
    // The search resumes two characters on, past the pair just found: "a;\nb;\n" is hit at 1 and 4
    // and gives 2.
    for (size_t at = bytes_.find(";\n"); at != std::string::npos; at = bytes_.find(";\n", at + 2))
        ++terminators;
    // Stops on an empty or cut-off list, with which the loops below would pass without testing
    // anything and the substr call could start out of range.
    ASSERT_GT(lines_.size(), 140u);
    EXPECT_EQ(terminators, lines_.size());
    EXPECT_EQ(bytes_.substr(bytes_.size() - 2), ";\n");

    SystemCatalogue catalogue;
    catalogue.SetIncoming(kDefaultSystemWkt);
    catalogue.Load(files::PredefinedSystemsFile(), files::UserSystemsFile());
    // Entry 0 is the incoming system rather than a line of the file, hence the one extra entry
    // here and the i + 1 below.
    ASSERT_EQ(catalogue.List().size(), lines_.size() + 1);
    std::set<std::wstring> names;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::wstring& entry = catalogue.List()[i + 1];
        EXPECT_EQ(entry, lines_[i]); // normalising has nothing to change
        const std::wstring name = GetSystemName(entry);
        EXPECT_FALSE(GetGroupLevel(name).empty()) << i;
        EXPECT_FALSE(GetDatumLevel(name).empty()) << i;
        EXPECT_NE(GetProjectionLevel(name), kLatitudeLongitude) << i;
        // insert reports false in second when the name is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(names.insert(name).second) << "named twice: " << text::WideToAnsi(name);
    }
    // Samples include both ends of the UTM range and a name with a non-ASCII letter, which is
    // found only if the file's bytes were decoded properly.
    for (const wchar_t* name : {L"UTM/WGS 84/UTM zone 1N", L"UTM/WGS 84/UTM zone 60S", L"UPS/WGS 84/UPS North",
                                L"NETHERLANDS/AMERSFOORT/RD New", L"UK/OSGB36/British National Grid",
                                L"HUNGARY/HD72/EOV", L"CZECH REPUBLIC/S-JTSK/Krovak",
                                L"GERMANY/DHDN/Gauss-Kr\u00fcger zone 3", L"ROMANIA/PULKOVO 1942(58)/Stereo 70"})
        EXPECT_EQ(names.count(name), 1u) << text::WideToAnsi(name);
}

// Each line parses, starts its transformation, and converts three points of its area of use within
// a millimetre of PROJ through the same seven parameters (tests/data/predefined_peer.csv).
TEST_F(DeliveredSystems, every_entry_converts_like_proj) {
    // Keys look like "12 UTM/...": stoul stops at the space and yields 12, the zero-based index
    // into lines_. The size check together with three rows per index proves that the peer file and
    // the list cover the same lines.
    std::map<size_t, std::vector<testing::PeerRow>> peer;
    for (const testing::PeerRow& row : testing::ReadPeerRows(VELTRA_TEST_DATA "/predefined_peer.csv"))
        peer[std::stoul(row.key)].push_back(row);
    ASSERT_EQ(peer.size(), lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string name = text::WideToAnsi(GetSystemName(lines_[i]));
        ASSERT_EQ(peer[i].size(), 3u) << name;
        // The peer file names the line it was made for.
        EXPECT_EQ(text::AnsiToWide(peer[i][0].key.substr(peer[i][0].key.find(' ') + 1)), GetSystemName(lines_[i]));
        CTULMCoordinateSystemFactory factory;
        const CS_CoordinateSystem* system = factory.CreateFromWKT(lines_[i].c_str());
        ASSERT_NE(system, nullptr) << name;
        EXPECT_TRUE(IsSupportedSystem(system)) << name;
        CKRAVCoordinateSystem transformation;
        ASSERT_EQ(transformation.StartTransfo(system), 1) << name;
        for (const testing::PeerRow& row : peer[i]) {
            double x = 0.0, y = 0.0;
            ASSERT_TRUE(testing::ConvertPeerPoint(transformation, row, x, y)) << name;
            EXPECT_NEAR(x, row.x, 0.001) << name << " at " << row.longitude << " " << row.latitude;
            EXPECT_NEAR(y, row.y, 0.001) << name << " at " << row.longitude << " " << row.latitude;
        }
    }
}

} // namespace
} // namespace coordsys
