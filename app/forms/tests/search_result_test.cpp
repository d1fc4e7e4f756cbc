/*
 * Checks which features a search finds, comparing a real shapefile with answers from GDAL and
 * covering the finer rules with tables in memory. A search takes a storage, one criterion for each
 * field and a flag array that says which criteria count, and leaves the indices of the matches in
 * ascending order. The static Matches compares two values of one field type, and RemoveFeature
 * keeps the indices valid once a feature is gone.
 */
#include "app/forms/search_result.h"
#include "app/map/tests/fake_layer.h"
#include "app/storage/shape/shape_storage.h"
#include "platform/files/device_root.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::vector<int> Found(const SearchResult& r) {
    return r.Matches();
}

TEST(SearchResult, matches_the_features_gdal_selects) {
    // pts.shp and GDAL's answers come from make_search_peer.sh (ogr2ogr, ogrinfo -sql).
    const std::string root = testing::TempDir() + "/search_result_" + std::to_string(getpid());
    // A shapefile is spread over three files that must lie side by side, so all of them are
    // copied. A failed copy stops the test here, not later with a confusing mismatch.
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root +
                           "' && cp " VELTRA_TEST_DATA "/search/pts.shp " VELTRA_TEST_DATA
                           "/search/pts.shx " VELTRA_TEST_DATA "/search/pts.dbf '" +
                           root + "'")
                              .c_str()),
              0);
    ASSERT_TRUE(files::SetDeviceRoot(root));
    ShapeStorage storage(L"\\pts.shp");
    ASSERT_EQ(storage.Open(), 1);
    ASSERT_EQ(storage.GetFieldCount(), 2); // name, height
    std::ifstream peer(VELTRA_TEST_DATA "/search/search_peer.txt");
    std::string line;
    int rows = 0;
    // Each line holds a name, a height and the expected feature numbers, separated by bars, with
    // "-" for a criterion not in use. For example, "-|2.5|1 4" would search by height only and
    // expect features 1 and 4.
    while (std::getline(peer, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string name, height, fids;
        std::getline(in, name, '|');
        std::getline(in, height, '|');
        std::getline(in, fids);
        AttributeValues criteria{};
        unsigned char used[kAttributeSlots] = {};
        if (name != "-") {
            // Widens the name byte by byte, which is right only for plain ASCII names in the
            // answer file.
            SetAttributeText(criteria[0], std::wstring(name.begin(), name.end()));
            used[0] = 1;
        }
        if (height != "-") {
            criteria[1].number = std::strtod(height.c_str(), nullptr);
            used[1] = 1;
        }
        std::vector<int> expected;
        std::istringstream ids(fids);
        // Reads until the numbers run out, so an empty last part means that no feature is
        // expected.
        for (int id; ids >> id;)
            expected.push_back(id);
        SearchResult result;
        EXPECT_EQ(result.Search(&storage, criteria, used), 1);
        EXPECT_EQ(result.GetStorage(), &storage);
        EXPECT_EQ(Found(result), expected) << line;
        ++rows;
    }
    // Without this count, an unreadable or shortened answer file would let the test pass with few
    // comparisons or none.
    EXPECT_EQ(rows, 10);
    std::system(("rm -rf '" + root + "'").c_str());
}

// A storage whose attributes come from a table, one row of two values for each feature. The tests
// make points as long as rows, because a feature without a row makes at() throw.
class TableStorage : public FakeStorage {
public:
    TableStorage() : FakeStorage(L"\\t.shp") {}
    int ReadAttributes(int feature, AttributeValue* values, GpsData*) override {
        values[0] = rows.at(static_cast<size_t>(feature))[0];
        values[1] = rows.at(static_cast<size_t>(feature))[1];
        return 1;
    }
    std::vector<std::array<AttributeValue, 2>> rows;
};

AttributeValue Text(const wchar_t* text) {
    // Zeroes the whole value first, so no member is left undefined beside the text.
    AttributeValue v{};
    SetAttributeText(v, text);
    return v;
}

TEST(SearchResult, text_folds_case_beyond_ascii) {
    TableStorage storage;
    storage.fields = {{L"Name", 0, 20, 0}};
    // Features 0 to 4: äbc, XÄB, abc, жук and aäb. The accented letters show that folding goes
    // beyond ASCII, and abc that accents are not stripped.
    for (const wchar_t* name : {L"\u00E4bc", L"X\u00C4B", L"abc", L"\u0436\u0443\u043A", L"a\u00E4b"})
        storage.rows.push_back({Text(name), {}});
    storage.points.resize(storage.rows.size());
    struct Row {
        const wchar_t* criterion;
        std::vector<int> found;
    } rows[] = {
        {L"\u00C4B", {0, 1, 4}}, // ÄB finds äbc, XÄB and aäb
        {L"\u00E4", {0, 1, 4}},
        {L"\u0416\u0423", {3}}, // Cyrillic upper case
        {L"AB", {2}},           // a is not ä
        {L"", {0, 1, 2, 3, 4}},
    };
    // The criterion may stand anywhere in the name, and an empty one is part of every name, so it
    // matches all five even though its flag is set.
    for (const Row& r : rows) {
        AttributeValues criteria{};
        criteria[0] = Text(r.criterion);
        const unsigned char used[kAttributeSlots] = {1};
        SearchResult result;
        result.Search(&storage, criteria, used);
        EXPECT_EQ(Found(result), r.found) << std::wstring(r.criterion).size();
    }
}

TEST(SearchResult, exact_values_dates_times_and_what_matches_nothing) {
    AttributeValue a{}, b{};
    // Numbers are compared exactly, with no tolerance, even for two values that a list would show
    // alike.
    a.number = 2.5, b.number = 2.50000001;
    EXPECT_FALSE(SearchResult::Matches(1, a, b));
    EXPECT_TRUE(SearchResult::Matches(1, a, a));
    // The first three numbers are the date and the last three the time; type 3 compares only the
    // first group and type 4 both.
    const int when[6] = {1, 2, 2025, 10, 20, 30};
    std::copy(std::begin(when), std::end(when), a.dateTime);
    std::copy(std::begin(when), std::end(when), b.dateTime);
    EXPECT_TRUE(SearchResult::Matches(4, a, b));
    EXPECT_TRUE(SearchResult::Matches(3, a, b));
    b.dateTime[5] = 31; // another second: only the date still matches
    EXPECT_FALSE(SearchResult::Matches(4, a, b));
    EXPECT_TRUE(SearchResult::Matches(3, a, b));
    AttributeValue t1{}, t2{};
    t1.time[0] = 9, t1.time[1] = 5, t1.time[2] = 7;
    t2 = t1;
    EXPECT_TRUE(SearchResult::Matches(5, t1, t2));
    t2.time[0] = 10;
    EXPECT_FALSE(SearchResult::Matches(5, t1, t2));
    a.logical = 1, b.logical = 1;
    EXPECT_TRUE(SearchResult::Matches(2, a, b));
    // An unknown type matches nothing, not even the same value.
    EXPECT_FALSE(SearchResult::Matches(7, a, a));
    // A storage without fields finds nothing, even with no criterion.
    TableStorage empty;
    // Three features but no fields, so the empty result comes from the missing fields and not from
    // an empty storage.
    empty.points.resize(3);
    empty.rows.resize(3);
    AttributeValues criteria{};
    const unsigned char none[kAttributeSlots] = {};
    SearchResult result;
    result.Search(&empty, criteria, none);
    EXPECT_EQ(result.GetCount(), 0);
}

TEST(SearchResult, removing_a_deleted_feature_renumbers_the_later_matches) {
    TableStorage storage;
    storage.fields = {{L"Name", 0, 20, 0}};
    for (int i = 0; i < 10; ++i)
        storage.rows.push_back({Text(i == 3 || i == 7 || i == 9 ? L"hit" : L"miss"), {}});
    storage.points.resize(storage.rows.size());
    AttributeValues criteria{};
    criteria[0] = Text(L"hit");
    const unsigned char used[kAttributeSlots] = {1};
    SearchResult result;
    result.Search(&storage, criteria, used);
    ASSERT_EQ(Found(result), (std::vector<int>{3, 7, 9}));
    // Match 7 is dropped, 9 becomes 8 because the features behind the deleted one move down, and 3
    // lies before it and stays.
    result.RemoveFeature(7);
    EXPECT_EQ(Found(result), (std::vector<int>{3, 8}));
    result.RemoveFeature(0); // not a match: the later ones still move down
    EXPECT_EQ(Found(result), (std::vector<int>{2, 7}));
}

} // namespace
