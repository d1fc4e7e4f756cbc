/*
 * Checks the OSM reader from the parsing of single numbers up to whole sample files. Text is
 * written as a device file, parsed into a new map, and the map is then compared with hand-written
 * values or with answer files stored beside the samples. The number tests call the parsing
 * functions directly, without a file or map. The rules file has to be in place before a map is
 * loaded, because the layer comparisons depend on its contents and order.
 */
#include "app/storage/osm/osm_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/storage/osm/osm_map.h"
#include "app/storage/osm/tests/osm_test_support.h"
#include "platform/text/parse.h"

namespace {

using osm_test::ReadLines;
using osm_test::ReadSample;

// Used for the one test that converts while loading; the other loads pass no system and keep their
// positions in degrees.
const wchar_t* const kUtm32 =
    L"PROJCS[\"UTM 32N\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",9],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

// Each test gets its own root with the sample rules in it. Load reuses one file name, so a second
// call within a test replaces the text of the first, while maps already returned stay valid.
class OsmReaderTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        osm_test::WriteDeviceFile(files::OsmRulesFile(), ReadSample("peer_rules.txt"));
    }
    // Loads OSM text (as the device file "\My Documents\t.osm") into a new map in `wkt`.
    std::unique_ptr<Osm::Map> Load(const std::string& bytes, const wchar_t* wkt = nullptr, bool* parsed = nullptr) {
        osm_test::WriteDeviceFile(L"\\My Documents\\t.osm", bytes);
        auto map = std::make_unique<Osm::Map>(wkt);
        // The reader fills the map through a reference and is gone when Load returns; the map is
        // held separately and goes to the caller.
        Osm::Sax::Reader reader(L"\\My Documents\\t.osm", *map);
        const bool ok = reader.Parse();
        // A caller that passes a flag expects to judge the outcome itself. For the others a failed
        // parse is reported here, with the reader's own message.
        if (parsed != nullptr)
            *parsed = ok;
        else
            EXPECT_TRUE(ok) << reader.Error();
        return map;
    }
};

// Leading white space and one sign are skipped, then digits count up to the first other character,
// so "12.9" gives 12. Without a digit right after the sign the id is 0, as for " - 5". Values
// beyond 64 bits stop at the nearest limit instead of wrapping round.
TEST(OsmElementId, reads_ids_leniently_in_64_bits) {
    const struct {
        const char* text;
        std::int64_t id;
    } cases[] = {
        {"240120582", 240120582},
        {"4248001340", 4248001340LL}, // beyond 32 bits, as in the Karlsruhe sample
        {"  \t\n+17x", 17},
        {"-5", -5},
        {"12.9", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {" - 5", 0},
        {"999999999999999999", 999999999999999999LL}, // the longest run read without checks
        {"-999999999999999999", -999999999999999999LL},
        {"0000000000000000000042", 42}, // leading zeros count as digits but keep the value
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Osm::ParseElementId(c.text), c.id) << c.text;
}

// Coordinates are read by a short path for the usual form; every reading must be bit for bit the
// C-locale one of text::StrToD.
TEST(OsmCoordinate, reads_every_form_as_the_c_locale_reading_does) {
    // Comparing doubles directly would accept 0 for -0 and reject a NaN equal to itself, so the
    // bit patterns are compared.
    auto bits = [](double value) {
        std::uint64_t out;
        std::memcpy(&out, &value, sizeof out);
        return out;
    };
    // The parameter does not hide the namespace of the same name, since a name before :: is looked
    // up among namespaces and types alone.
    auto full = [](const std::string& text) { return text::StrToD(text.c_str()); };
    // The list mixes the usual form with what a short path must hand over or get right: exponents
    // written with e or d, unfinished exponents, numbers next to 2^53 (9007199254740992), results
    // too large or too small for a double, and trailing text.
    std::vector<std::string> cases = {
        "48.1351253",
        "-122.2711137",
        "0",
        "-0",
        "-0.0",
        "+0.5",
        "  \t7.25",
        ".5",
        "-.5",
        "5.",
        ".",
        "-",
        "",
        "abc",
        "1e1",
        "1E-3",
        "2.5d2",
        "3D",
        "1e",
        "1e+",
        "12.5e",
        "1.2.3",
        "12,5",
        "9007199254740993",
        "9007199254740992",
        "900719925474099.3",
        "0.1000000000000000055511151231257827",
        "1234567890123456789",
        "12345678901234567890",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "1e-320",
        "1e400",
        "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
        "00000000000000000000000000048.5",
        "4.9406564584124654e-324",
        "91.5",
        "3.5abc",
        "7&#38;8",
        "0x1p3",
        "inf",
        "-nan",
        "1_000"};
    // Coordinates as files write them: up to 7 decimals, signs, short and padded forms.
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        // The range is -1800000000 to 1800000000, which times 1e-7 gives -180 to 180 degrees. A
        // draw of 0, for example, becomes -180.
        const long long fixed = static_cast<long long>(random() % 3600000001ULL) - 1800000000LL;
        char text[48];
        // Zero to nine decimals are written, so the longest text is like "-180.000000000", 14
        // characters, well within the buffer.
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 10), static_cast<double>(fixed) * 1e-7);
        cases.push_back(text);
    }
    // 16 to 19 digits around the 2^53 limit of exact mantissas, the point anywhere.
    for (int i = 0; i < 20000; ++i) {
        // The sum runs from 10^15 to just over 9 * 10^18, which is 16 to 19 digits and still fits
        // in 64 unsigned bits.
        std::string digits = std::to_string(1000000000000000ULL + random() % 9000000000000000000ULL);
        // There is one more place for the point than there are digits, so it may also come before
        // the first or after the last.
        digits.insert(random() % (digits.size() + 1), ".");
        cases.push_back(digits);
    }
    for (const std::string& text : cases)
        EXPECT_EQ(bits(Osm::ParseCoordinate(text)), bits(full(text))) << text;
}

TEST_F(OsmReaderTest, reads_attributes_the_devices_way) {
    // A 1 and 256 zeros make 257 characters, which the reader treats as overlong.
    const std::string longNumber = "1" + std::string(256, '0');
    const std::string text = "<osm>"
                             // no range checks; "lon" without a number is 0
                             "<node id='1' lat='91.5' lon='east'><tag k='amenity' v='x'/></node>"
                             // an overlong value leaves the id of the node before, lat and lon start at 0
                             "<node id='" +
                             longNumber + "' lat='" + longNumber +
                             "'><tag k='amenity' v='y'/></node>"
                             // the id attribute may be missing too
                             "<node lat='1e1' lon='-0.25'/>"
                             "<node id=' +3' lat=' 2.5' lon='3.5abc'/>"
                             "</osm>";
    auto map = Load(text);
    // Here x is the longitude and y the latitude, the reverse of the attribute order in the text.
    // Four node elements are read but two stored, since the second and third carry id 1 again.
    const struct {
        Osm::ElementId id;
        double x, y;
    } expected[] = {{1, 0, 91.5}, {3, 3.5, 2.5}};
    ASSERT_EQ(map->Nodes().size(), 2u);
    for (const auto& e : expected) {
        const MapPoint* node = map->GetNode(e.id);
        ASSERT_NE(node, nullptr) << e.id;
        EXPECT_EQ(node->x, e.x) << e.id;
        EXPECT_EQ(node->y, e.y) << e.id;
    }
    // The two nodes after the first bore its id: the first insertion won, its tags stayed.
    ASSERT_EQ(map->GetTags(Osm::kNode, 1).size(), 1u);
    EXPECT_EQ(map->GetTags(Osm::kNode, 1)[0].value, L"x");
}

// The nd and tag between the elements belong to nothing and must leave no trace. The relation
// repeats id 1 and has a highway tag of its own, which would show at once if it were stored as a
// way's.
TEST_F(OsmReaderTest, keeps_tags_of_nodes_and_ways_only) {
    auto map = Load("<osm><node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'><tag k='amenity' v='bar'/></node>"
                    "<nd ref='1'/><tag k='stray' v='1'/>"
                    "<way id='1'><nd ref='1'/><nd ref='2'/><nd ref='1'/><tag k='highway' v='path'/></way>"
                    "<relation id='1'><member type='way' ref='1'/><tag k='highway' v='relation'/>"
                    "<tag k='type' v='route'/></relation></osm>");
    EXPECT_TRUE(map->GetTags(Osm::kNode, 1).empty());
    const Osm::Element nodeTags = {{L"amenity", L"bar"}};
    const Osm::Element wayTags = {{L"highway", L"path"}};
    EXPECT_EQ(map->GetTags(Osm::kNode, 2), nodeTags);
    // The way shares id 1 with a node and keeps its own tags; it has node 1 twice.
    EXPECT_EQ(map->GetTags(Osm::kWay, 1), wayTags);
    EXPECT_EQ(map->GetWay(1)->refs, (std::pmr::vector<Osm::ElementId>{1, 2, 1}));
    EXPECT_EQ(map->GetWay(1)->points.size(), 3u);
    EXPECT_EQ(osm_test::DumpLayers(*map)[0], "Roads 1");
    // The index counts rules in the sample rules file, so reordering that file moves this layer.
    EXPECT_EQ(osm_test::DumpLayers(*map)[6], "Amenities 2");
    EXPECT_EQ(map->Ways().size(), 1u);
}

// Each sample has answer files sharing one base name: the elements, the layer contents, the
// counts, and the tags borne by relations alone. The UTF-16 and Latin-1 samples take the same path
// as the others, so their text must come out decoded.
TEST_F(OsmReaderTest, agrees_with_osmium_on_every_sample) {
    const struct {
        const char* file;
        const char* answers;
    } samples[] = {
        {"karlsruhe.osm.bz2", "karlsruhe"},
        {"karlsruhe-simple.osm", "karlsruhe-simple"},
        {"planet_10.068,48.135_10.071,48.137.osm", "planet"},
        {"West-Oakland.osm.bz2", "west-oakland"},
        {"small.osm", "small"},
        {"small-utf16.osm", "small-utf16"},
        {"small-latin1.osm", "small-latin1"},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        const std::string bytes = ReadSample(sample.file);
        // A sample that could not be read stops the test here, before its empty text is parsed.
        ASSERT_FALSE(bytes.empty());
        auto map = Load(bytes);
        const std::string name = sample.answers;
        osm_test::ExpectSameLines(osm_test::Dump(*map), ReadLines(name + ".dump"), name + ".dump");
        osm_test::ExpectSameLines(osm_test::DumpLayers(*map), ReadLines(name + ".layers"), name + ".layers");
        const std::vector<std::string> counts = ReadLines(name + ".counts");
        ASSERT_EQ(counts.size(), 3u);
        EXPECT_EQ(counts[0], "nodes " + std::to_string(map->Nodes().size()));
        EXPECT_EQ(counts[1], "ways " + std::to_string(map->Ways().size()));
        // Tags only relations bear are nowhere in the map.
        std::string everything;
        for (const std::string& line : osm_test::Dump(*map))
            everything += line.substr(line.find(" T") + 2) + ",";
        // Commas on both sides make the search match a whole tag. Without them a tag that is part
        // of a longer one would be found by mistake.
        for (const std::string& tag : ReadLines(name + ".reltags"))
            EXPECT_EQ(("," + everything).find("," + tag + ","), std::string::npos) << tag;
    }
}

TEST_F(OsmReaderTest, converts_nodes_into_the_job_system_as_proj_does) {
    auto map = Load(ReadSample("karlsruhe.osm.bz2"), kUtm32);
    const std::vector<std::string> expected = ReadLines("karlsruhe.utm32");
    // The counts are compared first because the loop looks up expected ids alone and would not
    // notice extra nodes in the map.
    ASSERT_EQ(expected.size(), map->Nodes().size());
    double worst = 0;
    for (const std::string& line : expected) {
        long long id = 0;
        double easting = 0, northing = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld %lf %lf", &id, &easting, &northing), 3) << line;
        const MapPoint* node = map->GetNode(id);
        ASSERT_NE(node, nullptr) << id;
        // One figure holds the worst deviation in either axis, and it must stay below 0.001, a
        // millimetre.
        worst = std::max({worst, std::fabs(node->x - easting), std::fabs(node->y - northing)});
    }
    EXPECT_LT(worst, 0.001);
}

TEST_F(OsmReaderTest, fails_without_a_file_or_on_xml_that_is_not_well_formed) {
    // The flag starts as true, so finding it false proves that Load passed on the parser's result.
    bool parsed = true;
    // The text breaks off inside the second node's start tag, so that node is never complete and
    // the map ends with one.
    auto map = Load("<osm><node id='1' lat='1' lon='2'/><node id='2'", nullptr, &parsed);
    EXPECT_FALSE(parsed);
    // What was complete before the fault stays in the map.
    EXPECT_EQ(map->Nodes().size(), 1u);
    // Constructing a reader on a missing file is allowed. The failure shows in IsOpen and again in
    // Parse, which returns false.
    Osm::Sax::Reader missing(L"\\My Documents\\none.osm", *map);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Parse());
}

TEST_F(OsmReaderTest, an_abort_fails_the_next_read) {
    std::string text = "<osm>";
    // The nodes come to roughly 670 KB of text, so an empty map afterwards cannot be put down to a
    // short input.
    for (int i = 1; i <= 20000; ++i)
        text += "<node id='" + std::to_string(i) + "' lat='1' lon='1'/>";
    osm_test::WriteDeviceFile(L"\\My Documents\\t.osm", text + "</osm>");
    Osm::Map map(nullptr);
    Osm::Sax::Reader reader(L"\\My Documents\\t.osm", map);
    // The abort comes before Parse and must still hold when it starts: Parse returns false and not
    // one node reaches the map.
    reader.Abort();
    EXPECT_FALSE(reader.Parse());
    EXPECT_TRUE(map.Nodes().empty());
}

} // namespace
