// Our reading of shapefiles made by GDAL and shapelib, through the layer tool's dump, against the
// peers' own readings committed beside them (tests/data/make_fixtures.py): vertices and part
// starts against shpdump, attributes and deleted rows against ogrinfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/storage/shape/tests/peer_readings.h"
#include "app/storage/shape/tests/shape_test_files.h"
#include "platform/text/code_page.h"
#include "platform/text/parse.h"
#include "tools/layertool/layer_dump.h"
#include "tools/layertool/storage_kinds.h"

namespace {

using namespace peer;

// Base names: each is extended to the layer files and to the two text readings beside them.
const char* const kFixtures[] = {"pointz", "linez", "areas", "linem", "nullshape", "cp437",
                                 "deleted", "fields", "ffield", "shapelib"};

class GdalFixtureTest : public ShapeFilesTest {};

TEST_F(GdalFixtureTest, our_reading_of_peer_files_equals_the_peers_own) {
    const std::string data = std::string(VELTRA_TEST_DATA) + "/gdal/";
    for (const char* fixture : kFixtures) {
        SCOPED_TRACE(fixture);
        // Not every fixture has all of these, so missing ones are passed over. The layer is read
        // from a copy in the device folder of the test.
        for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".prj"})
            if (std::filesystem::exists(data + fixture + extension))
                std::filesystem::copy_file(data + fixture + extension,
                                           HostPath(L"\\My Documents") + "/" + fixture + extension);
        const std::wstring path = L"\\My Documents\\" + text::AnsiToWide(fixture) + L".shp";
        std::string kind;
        std::unique_ptr<VectorStorage> storage = OpenStorageForFile(path, kind);
        ASSERT_NE(storage, nullptr);
        std::ostringstream dump;
        std::string error;
        ASSERT_TRUE(DumpLayer(*storage, kind, dump, error)) << error;

        const std::map<int, Shape> shapes = ReadShpdumpText(ReadText(data + fixture + ".shpdump"));
        const auto features = ReadOgrinfoText(ReadText(data + fixture + ".ogrinfo"));
        // Kinds are collected from the "field" lines of the dump, which have to come before the
        // features because the comparison below looks them up by column.
        std::vector<std::string> fieldKinds;
        std::vector<int> seen;
        for (const std::string& line : Split(dump.str(), '\n')) {
            const std::vector<std::string> f = Split(line, '\t');
            if (f.empty())
                continue;
            if (f[0] == "field")
                fieldKinds.push_back(f[2]);
            if (f[0] != "feature")
                continue;
            // In a "feature" line the second column is the feature number, the fourth the
            // geometry, and the attributes start at the fifth.
            const int index = std::stoi(f[1]);
            seen.push_back(index);
            SCOPED_TRACE(index);
            // Vertices and part starts, bit for bit.
            ASSERT_TRUE(shapes.count(index));
            const Shape& shape = shapes.at(index);
            std::vector<std::array<double, 3>> ours;
            std::vector<int> starts;
            // A null shape has an empty geometry column and must give no vertices and no parts.
            if (!f[3].empty()) {
                for (const std::string& part : Split(f[3], '|')) {
                    // A part starts at the number of vertices read before it: parts of 4 and 3
                    // vertices give starts 0 and 4.
                    starts.push_back(static_cast<int>(ours.size()));
                    for (const std::string& vertex : Split(part, ';')) {
                        std::array<double, 3> v{};
                        const char* at = vertex.c_str();
                        for (double& value : v) {
                            // StrToD reports where each number ended, and the next one is read
                            // from there, so x, y and z come out of one string.
                            const char* end = nullptr;
                            value = text::StrToD(at, &end);
                            at = end;
                        }
                        ours.push_back(v);
                    }
                }
            }
            EXPECT_EQ(ours, shape.vertices);
            // For a lone vertex the peer may list no part starts, while the loop above has
            // recorded a 0; that case is not compared.
            if (shape.vertices.size() > 1 || !shape.partStarts.empty()) {
                EXPECT_EQ(starts, shape.partStarts);
            }
            // Attributes.
            ASSERT_TRUE(features.count(index));
            const auto& values = features.at(index);
            // Four columns precede the attributes. Checking the count first also keeps the index 4
            // + k inside the line.
            ASSERT_EQ(values.size() + 4, f.size());
            for (size_t k = 0; k < values.size(); ++k) {
                const auto& [type, theirs] = values[k];
                const std::string& mine = f[4 + k];
                const bool null = theirs == "(null)";
                // The peer gives logical fields as strings, so our own field kind, 2, tells them
                // from text. Anything but T or Y, a null included, counts as 0.
                if (type == "String" && fieldKinds[k] == "2") {
                    EXPECT_EQ(mine, theirs == "T" || theirs == "Y" ? "1" : "0") << k; // a logical field
                } else if (type == "String") {
                    // Padding blanks at the end of our text are removed before comparing, and a
                    // null equals an empty text.
                    const size_t end = mine.find_last_not_of(' ');
                    EXPECT_EQ(end == std::string::npos ? "" : mine.substr(0, end + 1), null ? "" : theirs) << k;
                } else if (type == "Integer" || type == "Real" || type == "Integer64") {
                    // Compared as numbers, so 10.250 equals 10.25. Our side has no null for
                    // numbers and gives 0.
                    EXPECT_EQ(text::StrToD(mine.c_str()), null ? 0 : text::StrToD(theirs.c_str())) << k;
                } else if (type == "Date") {
                    // A null date is all zeros in our dump. The peer's slashes become dashes,
                    // 2016/03/09 turning into 2016-03-09.
                    std::string date = null ? "0000-00-00" : theirs;
                    std::replace(date.begin(), date.end(), '/', '-');
                    EXPECT_EQ(mine, date) << k;
                } else {
                    // An unknown type fails the test instead of passing unchecked.
                    ADD_FAILURE() << "field type " << type;
                }
            }
        }
        // Deleted rows are hidden on both sides.
        std::vector<int> theirs;
        for (const auto& feature : features)
            theirs.push_back(feature.first);
        // Comparing the whole lists catches a deleted row that we show as well as a live one that
        // we drop.
        EXPECT_EQ(seen, theirs);
    }
}

} // namespace
