/*
 * Drives whole jobs through the map, its layers and their storages. A test writes a job file from
 * SQL scripts, opens it with Open and reaches its tables by position through LayerAt and
 * StorageAt. Changes go in through the storage and are mostly checked with Query on the file
 * itself, so that a mistake made alike in writing and reading would still show. The later tests
 * turn to side files, names that contain SQL, files that cannot be opened and a file that shrinks
 * while it is in use.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <cwchar>
#include <functional>

#include "app/storage/axf/axf_layer.h"
#include "app/storage/axf/axf_map.h"
#include "app/storage/axf/tests/axf_test_support.h"
#include "app/storage/shape/poly_line.h"
#include "app/storage/shape/shape_line.h"
#include "app/storage/tests/child_process.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/time/device_clock.h"

namespace {

using SqlCompact::Layer;
using SqlCompact::Storage;

class AxfJobTest : public axftest::JobTest {
protected:
    // Makes and opens the map under test. A failed ASSERT in here leaves only this helper, so the
    // test itself runs on after it.
    void Open(const std::wstring& path) {
        path_ = path;
        // The assignment destroys a former map before the new one opens. Layer and storage
        // references taken before a second Open are dead after it.
        map_ = std::make_unique<SqlCompact::Map>(path);
        ASSERT_EQ(map_->Open(path), 1);
    }
    // The cast checks nothing; it relies on the vector layers of this map being of the type Layer.
    Layer& LayerAt(int index) { return *static_cast<Layer*>(map_->GetVectorLayer(index)); }
    Storage& StorageAt(int index) { return LayerAt(index).GetAxfStorage(); }
    // The position among the fields, which is not the column's position in the table since some
    // columns are no fields. Names must match in case; -1 when there is none.
    int FieldIndex(Storage& storage, const std::wstring& name) {
        for (int k = 0; k < storage.GetFieldCount(); ++k)
            if (storage.Fields()[static_cast<size_t>(k)].name == name)
                return k;
        return -1;
    }
    std::wstring path_;
    std::unique_ptr<SqlCompact::Map> map_;
};

// The device clock's local date in the form SQLite's date() gives, so that the two compare as
// text; ten characters and the terminator fit the buffer.
std::string LocalDate() {
    char text[16];
    const std::tm now = devclock::LocalTm();
    std::strftime(text, sizeof text, "%Y-%m-%d", &now);
    return text;
}

// Layer positions in the standard job, which follow its catalog. A table that a further script
// adds comes behind them, at kOdd + 1.
enum { kTrees, kWells, kRoads, kParcels, kOdd };

TEST_F(AxfJobTest, the_catalog_gives_the_layers_in_order_with_their_kinds_and_extents) {
    Open(MakeStandardJob());
    ASSERT_EQ(map_->GetVectorLayerCount(), 5);
    // An extent is minimum x, minimum y, maximum x, maximum y. Without features the minimum stays
    // at the largest double and the maximum at the smallest, so the first point taken in replaces
    // both.
    const struct {
        const wchar_t* name;
        int kind, count;
        double extent[4];
    } expected[] = {
        {L"Trees", kGeometryPoint, 3, {15.25, 48.25, 16.0, 48.75}},
        {L"Wells", kGeometryPoint, 2, {-500.5, -300.25, -400, -100}},
        // The feature without shape_ymax is not listed, but its other bounds widened the extent.
        {L"Roads", kGeometryLine, 2, {-1000, -2000, 1000, 250}},
        {L"Parcels", kGeometryArea, 1, {0, 0, 10, 10}},
        {L"Odd", kGeometryNone, 0, {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX}},
    };
    for (int i = 0; i < 5; ++i) {
        Storage& storage = StorageAt(i);
        EXPECT_EQ(LayerAt(i).GetName(), expected[i].name);
        EXPECT_EQ(storage.GetGeometryType(), expected[i].kind) << i;
        EXPECT_EQ(storage.GetFeatureCount(), expected[i].count) << i;
        double extent[4];
        storage.GetExtent(extent);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(extent[k], expected[i].extent[k]) << i << " " << k;
    }
    // Odd is a layer like the others, yet has no fields and no file name; callers must cope with
    // both being empty.
    EXPECT_EQ(StorageAt(kOdd).GetFieldCount(), 0);
    EXPECT_EQ(StorageAt(kOdd).GetFileName(), L"");
    // The first layer's system is the map's; the UTM layer after it changes nothing.
    EXPECT_NE(std::wstring(map_->GetCoordinateSystem()).find(L"WGS"), std::wstring::npos);
    EXPECT_EQ(std::wstring(map_->GetCoordinateSystem()).find(L"UTM"), std::wstring::npos);
    EXPECT_NE(LayerAt(kWells).GetCoordinateSystem().find(L"UTM_Zone_33N"), std::wstring::npos);
    EXPECT_EQ(LayerAt(kParcels).GetCoordinateSystem(), L""); // srid without a row
}

TEST_F(AxfJobTest, fields_leave_out_tracking_key_and_geometry_columns) {
    Open(MakeStandardJob());
    Storage& trees = StorageAt(kTrees);
    std::vector<std::wstring> names;
    for (const auto& field : trees.Fields())
        names.push_back(field.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Species", L"Height", L"Girth", L"Planted", L"Checked", L"Surface",
                                                L"Hollow", L"Size", L"Notes", L"Seen", L"Leaves"}));
    // Surface holds integer codes, yet its field is text, because its domain gives the
    // descriptions that are shown, such as "Gravel" for 2. Width and decimals are those of the
    // field a user fills in, which need not match the stored column.
    const struct {
        const wchar_t* name;
        int type, width, decimals;
        bool required;
        const wchar_t* domain;
    } expected[] = {
        {L"Species", kFieldText, 10, 0, true, L""},
        {L"Height", kFieldNumeric, 10, 15, false, L""},
        {L"Girth", kFieldNumeric, 10, 0, false, L""},
        {L"Planted", kFieldDate, 0, 0, false, L""},
        {L"Checked", kFieldDateTime, 0, 0, false, L""},
        {L"Surface", kFieldText, 40, 0, false, L"d_surface"},
        {L"Hollow", kFieldText, 20, 0, false, L"d_empty"},
        {L"Size", kFieldNumeric, 10, 0, false, L""}, // a domain of numbers: its type, no domain
        {L"Notes", kFieldNone, 0, 0, false, L""},
        {L"Seen", kFieldTime, 0, 0, false, L""},
        {L"Leaves", kFieldNumeric, 0, 0, false, L""},
    };
    for (const auto& e : expected) {
        const int k = FieldIndex(trees, e.name);
        ASSERT_GE(k, 0) << e.name;
        const auto& field = trees.Fields()[static_cast<size_t>(k)];
        EXPECT_EQ(field.type, e.type) << e.name;
        EXPECT_EQ(trees.GetFieldWidth(k), e.width) << e.name;
        EXPECT_EQ(trees.GetFieldDecimals(k), e.decimals) << e.name;
        EXPECT_EQ(LayerAt(kTrees).IsFieldMandatory(k), e.required ? 1 : 0) << e.name;
        EXPECT_EQ(field.domain, e.domain) << e.name;
    }
    // Starting at -1 shows whether the call wrote anything: a field without a range leaves the
    // caller's value alone.
    double minimum = -1, maximum = -1;
    trees.GetFieldRange(FieldIndex(trees, L"Height"), minimum, maximum);
    EXPECT_EQ(minimum, 0.5);
    EXPECT_EQ(maximum, 80);
    minimum = maximum = -1; // a constraint of another type is no range
    trees.GetFieldRange(FieldIndex(trees, L"Girth"), minimum, maximum);
    EXPECT_EQ(minimum, -1);
    wchar_t name[4];
    // With a limit of 3 the first three characters arrive. The comparison takes exactly three and
    // does not count on a terminator.
    trees.GetFieldName(0, name, 3);
    EXPECT_EQ(std::wstring(name, 3), L"Spe");
    // The area table's geometry column is "geom": geom_area is no field.
    ASSERT_EQ(StorageAt(kParcels).GetFieldCount(), 1);
    EXPECT_EQ(StorageAt(kParcels).Fields()[0].name, L"Owner");
}

TEST_F(AxfJobTest, mandatory_comes_from_not_null_whatever_the_side_file_says) {
    const std::wstring path = MakeStandardJob();
    // The file names fields 1 and 2, while the table demands only field 0. The two sources
    // disagree on all three fields, so the answers below show which one counts.
    files::WriteAnsiTextFile(L"\\My Documents\\Site_Trees.mnd", std::string_view("1\n2\n"));
    Open(path);
    Layer& trees = LayerAt(kTrees);
    EXPECT_EQ(trees.MandatoryFields(), (std::vector<int>{1, 2})); // read, yet not asked
    EXPECT_EQ(trees.IsFieldMandatory(0), 1);
    EXPECT_EQ(trees.IsFieldMandatory(1), 0);
    EXPECT_EQ(trees.IsFieldMandatory(2), 0);
    // Roads' Surface has a default and is mandatory all the same: NOT NULL alone decides.
    EXPECT_EQ(LayerAt(kRoads).IsFieldMandatory(FieldIndex(StorageAt(kRoads), L"Surface")), 1);
}

TEST_F(AxfJobTest, reads_points_lines_and_attributes) {
    Open(MakeStandardJob());
    Storage& trees = StorageAt(kTrees);
    // Starts at 1 in every coordinate, so that the 0 expected for z must have been written by the
    // call.
    MapPoint p{1, 1, 1};
    ASSERT_EQ(trees.GetPoint(0, p), 1);
    EXPECT_EQ(p.x, 15.25);
    EXPECT_EQ(p.y, 48.5);
    EXPECT_EQ(p.z, 0); // a table without heights
    ASSERT_EQ(StorageAt(kWells).GetPoint(0, p), 1);
    EXPECT_EQ(p.z, -12.5);
    // A NULL height fails the whole point instead of reading as 0, although the feature is listed
    // and counted.
    EXPECT_EQ(StorageAt(kWells).GetPoint(1, p), 0); // its height is NULL

    AttributeValues values;
    ASSERT_EQ(trees.ReadAttributes(0, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"Oak");
    EXPECT_EQ(values[1].number, 12.5);
    EXPECT_EQ(values[2].number, 140);
    // A date is kept as day, month, year, and a date with time goes on with hour, minute, second.
    EXPECT_EQ(std::vector<int>(values[3].date, values[3].date + 3), (std::vector<int>{9, 3, 2016}));
    EXPECT_EQ(std::vector<int>(values[4].dateTime, values[4].dateTime + 6), (std::vector<int>{9, 3, 2016, 9, 5, 0}));
    EXPECT_STREQ(values[5].text, L"Gravel"); // the description of code 2
    EXPECT_STREQ(values[6].text, L"");
    EXPECT_STREQ(values[8].text, L""); // a stream column is no field value
    // A time alone runs the other way, as second, minute, hour: this is 09:05:07. Copying the last
    // three numbers of a date with time into it would swap hours and seconds.
    EXPECT_EQ(std::vector<int>(values[9].time, values[9].time + 3), (std::vector<int>{7, 5, 9}));
    ASSERT_EQ(trees.ReadAttributes(2, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"Elm");
    // A day of 0 is the mark of an empty date, in reading as in writing.
    EXPECT_EQ(values[3].date[0], 0); // a text that is no date reads as empty

    auto line = StorageAt(kRoads).NewLine();
    ASSERT_EQ(StorageAt(kRoads).GetLine(0, *line), 1);
    EXPECT_EQ(line->GetPointCount(), 3);
    MapPoint vertex;
    // Vertices count from 0, so 2 is the last of the three.
    line->GetPoint(2, vertex);
    EXPECT_EQ(vertex.x, 20);
    AttributeValues roadValues;
    ASSERT_EQ(StorageAt(kRoads).ReadAttributes(0, roadValues, nullptr), 1);
    EXPECT_STREQ(roadValues[2].text, L"Asphalt"); // the default code 3
    auto area = StorageAt(kParcels).NewLine();
    ASSERT_EQ(StorageAt(kParcels).GetLine(0, *area), 1);
    EXPECT_EQ(area->GetPointCount(), 5);
    // A table without fields answers 1 and leaves the values alone.
    std::wcscpy(values[0].text, L"kept");
    EXPECT_EQ(StorageAt(kWells).GetFieldCount(), 1);
    // The values still hold what the Trees row gave. A caller that reuses them for such a table
    // sees the old contents, although the answer is 1.
    EXPECT_EQ(StorageAt(kOdd).ReadAttributes(0, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"kept");
}

// The logging sheet's values as they start: every number 0, every text empty. The numeric domain
// (Size) has no code 0 and the range (Height) excludes it: both are left to NULL, and the point
// is stored.
TEST_F(AxfJobTest, a_point_logged_with_every_value_at_its_default_is_stored) {
    Open(MakeStandardJob());
    Storage& trees = StorageAt(kTrees);
    AttributeValues values{};
    ASSERT_EQ(trees.AddPoint({1.5, 2.5, 0}, values, nullptr), 1);
    // Only the one number changes between the inserts; the values are reused as they are.
    values[7].number = 3; // no code of the domain either
    ASSERT_EQ(trees.AddPoint({1.5, 2.5, 0}, values, nullptr), 1);
    values[7].number = 1;
    ASSERT_EQ(trees.AddPoint({1.5, 2.5, 0}, values, nullptr), 1);
    EXPECT_EQ(trees.GetFeatureCount(), 6);
    // Girth has neither a range nor a list, so its 0 is stored as a real 0. Height is left out of
    // all three rows, and Size is stored just once, for the code 1.
    EXPECT_EQ(Query("select Size is null, Height is null, Girth from Trees where axf_objectid>4"),
              "1|1|0\n1|1|0\n0|1|0\n");
    // The check prints a row for each broken reference; the empty text shows that no unknown code
    // was stored.
    EXPECT_EQ(Query("pragma foreign_key_check"), "");
}

// Posts does not quietly leave out a value as Trees does: AddPoint answers 0 and no row is stored.
// RefusedField then works out the reason from the values alone, so it can also be asked without an
// attempt to insert.
TEST_F(AxfJobTest, a_refused_point_names_the_first_field_its_column_refuses_and_its_rule) {
    Open(MakeJob("Site.axf", {"job.sql", "refusing.sql"}));
    Storage& posts = StorageAt(kOdd + 1);
    const int height = FieldIndex(posts, L"Height"), kind = FieldIndex(posts, L"Kind"),
              size = FieldIndex(posts, L"Size"), planted = FieldIndex(posts, L"Planted");
    AttributeValues values{};
    // The steps build on each other, as the setters change the same values. Each one mends the
    // field refused before, and the refusal moves on to the next field in column order. The one
    // exception is "Motorway", a wrong description that leaves Kind refused.
    const struct {
        const char* step;
        std::function<void()> set;
        int field;
        FieldRefusal::Rule rule;
    } steps[] = {
        {"every value at its default", [] {}, height, FieldRefusal::kRange},
        {"a height in range", [&] { values[height].number = 2; }, kind, FieldRefusal::kList},
        {"a description that is none of the list's", [&] { SetAttributeText(values[kind], L"Motorway"); }, kind,
         FieldRefusal::kList},
        {"a listed description", [&] { SetAttributeText(values[kind], L"Lane"); }, size, FieldRefusal::kList},
        {"a size code", [&] { values[size].number = 2; }, planted, FieldRefusal::kRequired},
    };
    for (const auto& step : steps) {
        step.set();
        EXPECT_EQ(posts.AddPoint({15, 48, 0}, values, nullptr), 0) << step.step;
        const FieldRefusal refusal = posts.RefusedField(values);
        EXPECT_EQ(refusal.field, step.field) << step.step;
        EXPECT_EQ(refusal.rule, step.rule) << step.step;
    }
    // The refusal is the missing date now, and it carries no range, so the minimum is 0. With a
    // height of 90 the range is refused again, and its bounds 0.5 and 80 come along.
    EXPECT_EQ(posts.RefusedField(values).minimum, 0.0);
    values[height].number = 90;
    EXPECT_EQ(posts.RefusedField(values).minimum, 0.5);
    EXPECT_EQ(posts.RefusedField(values).maximum, 80.0);
    // The upper bound itself is allowed: 80 passes where 90 did not.
    values[height].number = 80;
    values[planted].date[0] = 1, values[planted].date[1] = 5, values[planted].date[2] = 2024;
    EXPECT_EQ(posts.RefusedField(values).rule, FieldRefusal::kNone);
    ASSERT_EQ(posts.AddPoint({15, 48, 0}, values, nullptr), 1);
    // One feature, from the last insert; the five refused ones left nothing behind.
    EXPECT_EQ(posts.GetFeatureCount(), 1);
    // The list's description "Lane" is stored as its code LN, and the day, month, year 1, 5, 2024
    // as an ISO date.
    EXPECT_EQ(Query("select Height, Kind, Size, Planted from Posts"), "80.0|LN|2|2024-05-01\n");
}

TEST_F(AxfJobTest, added_features_carry_their_key_status_time_and_exact_texts) {
    Open(MakeStandardJob());
    devclock::SetOffset(std::chrono::nanoseconds(0));
    Storage& trees = StorageAt(kTrees);
    AttributeValues values{};
    SetAttributeText(values[0], L"O'?\"Ünï ✓");
    values[1].number = 99; // beyond the range: left out
    values[2].number = 7;
    values[3].date[0] = 0, values[3].date[1] = 3, values[3].date[2] = 2016; // a zero day: left out
    // Day 1 and month 2 differ, so an exchange of the two would show in the stored 2017-02-01.
    const int dt[6] = {1, 2, 2017, 13, 4, 5};
    std::memcpy(values[4].dateTime, dt, sizeof dt);
    SetAttributeText(values[5], L"asphalt"); // a description, any case
    SetAttributeText(values[6], L"nothing such");
    values[7].number = 2; // a code of the numeric domain, written as a number
    values[9].time[0] = 30, values[9].time[1] = 20, values[9].time[2] = 10;
    // The row's date is the device's local date, read on either side of the insert (midnight).
    const std::string before = LocalDate();
    // The point brings a height of 9, which a table without heights has no place for; the insert
    // succeeds without it.
    ASSERT_EQ(trees.AddPoint({1.5, 2.5, 9}, values, nullptr), 1);
    ASSERT_EQ(trees.GetFeatureCount(), 4);
    // A copy, not a reference, so it does not depend on the storage's list staying as it is.
    const SqlCompact::FeatureRow added = trees.Features().back();
    EXPECT_EQ(added.key, 5);
    EXPECT_EQ(added.status, 1);
    const std::string row = Query("select axf_objectid, objectid is null, axf_status, date(axf_timestamp), shape_x, "
                                  "shape_y, Species, Height is null, Girth, Planted is null, Checked, Surface, "
                                  "Hollow is null, Seen from Trees where axf_objectid=5");
    // In the order of the query: x and y, the text unchanged, Height left out, Girth 7, Planted
    // left out, the date with time, Surface as code 3 for "asphalt", Hollow left out, and Seen
    // from 30, 20, 10 as 10:20:30.
    const std::string rest = "|1.5|2.5|O'?\"Ünï ✓|1|7|1|2017-02-01 13:04:05|3|1|10:20:30\n";
    EXPECT_TRUE(row == "5|1|1|" + before + rest || row == "5|1|1|" + LocalDate() + rest) << row;
    double extent[4];
    trees.GetExtent(extent);
    // The insert widened the extent at once: the smallest x was 15.25 before.
    EXPECT_EQ(extent[0], 1.5);
    MapPoint back;
    ASSERT_EQ(trees.GetPoint(3, back), 1);
    EXPECT_EQ(back.y, 2.5);
    AttributeValues read;
    ASSERT_EQ(trees.ReadAttributes(3, read, nullptr), 1);
    EXPECT_STREQ(read[0].text, L"O'?\"Ünï ✓");
    // The code gives back the domain's own spelling, not the one typed in.
    EXPECT_STREQ(read[5].text, L"Asphalt");

    // A line whose record matches what shapelib wrote for the same vertices.
    Storage& roads = StorageAt(kRoads);
    auto line = roads.NewLine();
    for (const MapPoint& v : {MapPoint{0, 0, 0}, MapPoint{10, 10, 0}, MapPoint{20, 0, 0}})
        line->AddPoint(v);
    AttributeValues roadValues{};
    SetAttributeText(roadValues[1], L"highway");
    ASSERT_EQ(roads.AddLine(*line, roadValues), 1);
    const int key = roads.Features().back().key;
    // "highway" is found in any case and stored as HW. The empty Surface is left out of the
    // insert, so the column's default 3 applies. The bounds 20 and 10 are worked out from the
    // vertices.
    EXPECT_EQ(
        Query("select hex(shape) = (select hex(shape) from Roads where objectid=1), shape_xmax, shape_ymax, Kind, "
              "Surface from Roads where axf_objectid=" +
              std::to_string(key)),
        "1|20.0|10.0|HW|3\n");
    // integrity_check prints "ok" and the foreign key check nothing when all is in order.
    EXPECT_EQ(Query("pragma integrity_check; pragma foreign_key_check"), "ok\n");
}

TEST_F(AxfJobTest, areas_use_their_own_geometry_column_and_are_listed_after_reopening) {
    const std::wstring path = MakeStandardJob();
    Open(path);
    // The last vertex repeats the first and closes the ring.
    auto area = StorageAt(kParcels).NewLine();
    for (const MapPoint& v :
         {MapPoint{100, 100, 0}, MapPoint{100, 110, 0}, MapPoint{110, 110, 0}, MapPoint{100, 100, 0}})
        area->AddPoint(v);
    // Null instead of values is allowed: the area is stored with its geometry and no attributes.
    ASSERT_EQ(StorageAt(kParcels).AddLine(*area, nullptr), 1);
    // Opened again so that count and extent come from the file and not from what the storage kept
    // while adding.
    Open(path);
    ASSERT_EQ(StorageAt(kParcels).GetFeatureCount(), 2);
    double extent[4];
    StorageAt(kParcels).GetExtent(extent);
    // The largest x, now that of the new area; the first one reached only to 10.
    EXPECT_EQ(extent[2], 110);
}

TEST_F(AxfJobTest, updates_keep_added_status_and_skip_what_cannot_be_stored) {
    Open(MakeStandardJob());
    Storage& trees = StorageAt(kTrees);
    AttributeValues values{};
    SetAttributeText(values[0], L"O'Neil?");
    // An update skips a value it cannot store and writes the others; an insert leaves such a
    // column NULL.
    values[1].number = 100; // out of range: the column keeps 12.5
    values[2].number = 150;
    SetAttributeText(values[5], L"surface 60");
    SetAttributeText(values[6], L"");
    values[7].number = 1;
    ASSERT_EQ(trees.WriteAttributes(0, values), 1);
    ASSERT_EQ(trees.WriteAttributes(1, values), 1); // listed status 1 stays 1
    // Row 11 turns to status 2 as a changed feature. The empty place in row 12 is its Height, NULL
    // before and still so, since 100 was skipped there too. "surface 60" is stored as its code.
    EXPECT_EQ(
        Query("select objectid, axf_status, axf_timestamp is not null, Species, Height, Girth, Surface from Trees "
              "where objectid in (11, 12) order by objectid"),
        "11|2|1|O'Neil?|12.5|150|60\n12|1|1|O'Neil?||150|60\n");
    // A Size that is none of its codes (the 0 an empty one reads as) is skipped, not the update.
    values[7].number = 0;
    SetAttributeText(values[0], L"Birch");
    ASSERT_EQ(trees.WriteAttributes(0, values), 1);
    // Species changes while Size keeps the 1 of the first update.
    EXPECT_EQ(Query("select Species, Size from Trees where objectid = 11"), "Birch|1\n");
}

TEST_F(AxfJobTest, deletes_write_tracking_rows_except_for_features_added_here) {
    Open(MakeStandardJob());
    Storage& trees = StorageAt(kTrees);
    // The next delete tests something only if this feature counts as added on the device, so that
    // is made sure first.
    ASSERT_EQ(trees.Features()[1].status, 1);
    // The later feature goes first, so that index 0 still means the same one afterwards.
    ASSERT_EQ(trees.DeleteFeature(1), 1); // added on the device: no tracking row
    ASSERT_EQ(trees.GetFeatureCount(), 2);
    ASSERT_EQ(trees.DeleteFeature(0), 1);
    // A single row, for objectid 11: the feature deleted before it left no trace.
    EXPECT_EQ(Query("select table_name, objectid, status, timestamp is not null from axf_deleted_rows"),
              "Trees|11|128|1\n");
    // Two rows remain in the table while one feature is listed. The table held four rows, and one
    // of them was never listed.
    EXPECT_EQ(Query("select count(*) from Trees"), "2\n");
    EXPECT_EQ(trees.Features()[0].key, 4); // later features moved down

    // A failing delete leaves no tracking row behind.
    ASSERT_EQ(std::system(("sqlite3 " + axftest::ShellQuote(HostJob()) +
                           " \"create trigger keep before delete on Trees begin select raise(abort, 'kept'); end\"")
                              .c_str()),
              0);
    EXPECT_EQ(trees.DeleteFeature(0), 0);
    // The feature stays in the list too, so list and table still agree.
    EXPECT_EQ(trees.GetFeatureCount(), 1);
    EXPECT_EQ(Query("select count(*) from axf_deleted_rows"), "1\n");
}

TEST_F(AxfJobTest, pick_lists_come_from_the_domains) {
    Open(MakeStandardJob());
    Layer& trees = LayerAt(kTrees);
    Storage& storage = trees.GetAxfStorage();
    // Three answers to tell apart: null for a field without a list, a menu with no items whose
    // Exists is 0 for an empty list, and a filled menu.
    EXPECT_EQ(trees.CreateFieldMenu(FieldIndex(storage, L"Species")), nullptr);
    auto surface = trees.CreateFieldMenu(FieldIndex(storage, L"Surface"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetCount(), 50);
    // Items count from 0 while the codes are the domain's own: Gravel has the code 2 and is item
    // 1.
    EXPECT_EQ(surface->GetItem(1), L"Gravel");
    EXPECT_EQ(surface->Exists(), 1);
    auto empty = trees.CreateFieldMenu(FieldIndex(storage, L"Hollow"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_EQ(empty->Exists(), 0);
    // NULL descriptions are skipped.
    auto kinds = LayerAt(kRoads).CreateFieldMenu(FieldIndex(StorageAt(kRoads), L"Kind"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->GetCount(), 2);
}

TEST_F(AxfJobTest, side_files_are_named_from_the_file_names_last_dot) {
    // The current name drops what follows the last dot of the file name, the earlier one what
    // follows the first: "Site.v2.axf" gives "Site.v2" and "Site". Dots in folder names count for
    // neither, so "Site" in "My Documents.x" stays whole. In the table's name backslash, colon and
    // double quote become underscores, so it adds no folder to the path.
    const struct {
        const wchar_t* database;
        const wchar_t* table;
        const wchar_t* expected;
        const wchar_t* earlier;
    } cases[] = {
        {L"\\My Documents\\Jobs.2016\\Site.axf", L"Roads", L"\\My Documents\\Jobs.2016\\Site_Roads.ext",
         L"\\My Documents\\Jobs.2016\\Site_Roads.ext"},
        {L"\\My Documents\\Site.axf", L"Roads", L"\\My Documents\\Site_Roads.ext", L"\\My Documents\\Site_Roads.ext"},
        {L"\\My Documents.x\\Site", L"Roads", L"\\My Documents.x\\Site_Roads.ext", L"\\My Documents.x\\Site_Roads.ext"},
        {L"\\Jobs.2016\\Site.v2.axf", L"Roads", L"\\Jobs.2016\\Site.v2_Roads.ext", L"\\Jobs.2016\\Site_Roads.ext"},
        {L"\\Site.v2.axf", L"a\\..\\b:\"c\"", L"\\Site.v2_a_.._b__c_.ext", L"\\Site_a_.._b__c_.ext"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Storage::SideFileName(c.database, c.table), c.expected);
        EXPECT_EQ(Storage::EarlierSideFileName(c.database, c.table), c.earlier);
    }
}

TEST_F(AxfJobTest, display_settings_under_the_earlier_name_are_taken_over) {
    // The job's folder has a dot of its own and has to exist before the job is written into it.
    std::filesystem::create_directories(Host("My Documents/Jobs.2016"));
    const std::wstring path = MakeJob("Jobs.2016/Site.v2.axf", {"job.sql"});
    // Named by the folder's dot, a file outside the job's folder is no side file of it.
    files::WriteAnsiTextFile(L"\\My Documents\\Jobs_Trees.mnd", std::string_view("x"));
    files::WriteAnsiTextFile(L"\\My Documents\\Jobs.2016\\Site_Trees.drw",
                             std::string_view("0\n9\n1\n0\n0\n10000000\n0\n"));
    Open(path);
    // The 9 can come only from the file under the earlier name, as no other settings file was
    // written.
    EXPECT_EQ(LayerAt(kTrees).colorIndex, 9);
    // Opening the job is enough to bring the settings under the current name.
    EXPECT_TRUE(files::FileExists(L"\\My Documents\\Jobs.2016\\Site.v2_Trees.drw"));
    // The one .mnd file lies in the parent folder and must not be taken for this job's.
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\Jobs.2016\\Site.v2_Trees.mnd"));
    EXPECT_EQ(LayerAt(kTrees).GetFileName(), L"\\My Documents\\Jobs.2016\\Site.v2_Trees.ext");
}

TEST_F(AxfJobTest, names_from_the_file_reach_exactly_their_tables) {
    Open(MakeJob("Hostile.axf", {"hostile.sql"}));
    ASSERT_EQ(map_->GetVectorLayerCount(), 1);
    Storage& storage = StorageAt(0);
    // The name holds a double quote and a whole drop statement. Put into SQL without doubling that
    // quote, it would end the identifier early and the rest would run.
    EXPECT_EQ(storage.GetFeatureTableName(), L"Roads\"; drop table spatial_ref_sys; --");
    ASSERT_EQ(storage.GetFeatureCount(), 1);
    MapPoint p;
    ASSERT_EQ(storage.GetPoint(0, p), 1);
    EXPECT_EQ(p.x, 1.5); // not the plain Roads table's -7
    ASSERT_EQ(storage.GetFieldCount(), 3);
    AttributeValues values;
    ASSERT_EQ(storage.ReadAttributes(0, values, nullptr), 1);
    EXPECT_STREQ(values[0].text, L"a ? b");
    EXPECT_STREQ(values[1].text, L"c ' d");
    EXPECT_STREQ(values[2].text, L"Two's"); // through the domain with the hostile name
    auto menu = LayerAt(0).CreateFieldMenu(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetCount(), 2);

    // Both texts would break a statement that pasted them in: one closes the literal, the other
    // holds a "?" that could be taken for the next placeholder. "one?" is also a description of
    // the domain and is stored as its code 1.
    SetAttributeText(values[0], L"x'); drop sentinel--");
    SetAttributeText(values[2], L"one?");
    ASSERT_EQ(storage.WriteAttributes(0, values), 1);
    ASSERT_EQ(storage.AddPoint({3, 4, 0}, values, nullptr), 1);
    ASSERT_EQ(storage.DeleteFeature(0), 1);
    // The three tables the names and texts aim at or resemble: had any part run as SQL, a table
    // would be gone or a count changed.
    EXPECT_EQ(Query("select v from sentinel; select count(*) from spatial_ref_sys; select count(*) from Roads"),
              "42\n1\n1\n");
    // The updated feature was deleted, so the row left is the added one with the same values. The
    // query has to double the quote in the table's name itself.
    EXPECT_EQ(Query("select \"Name with blank\", \"Code ?\" from \"Roads\"\"; drop table spatial_ref_sys; --\""),
              "x'); drop sentinel--|1\n");
    // The tracking row holds the table's name as it is, with no quote doubled, since there it is a
    // value and not an identifier.
    EXPECT_EQ(Query("select table_name, objectid from axf_deleted_rows"),
              "Roads\"; drop table spatial_ref_sys; --|5\n");
}

TEST_F(AxfJobTest, map_answers_as_a_job_that_keeps_its_file_and_layers) {
    const std::wstring path = MakeStandardJob();
    Open(path);
    // SQLite raises schema_version with every change of the schema, so equal output means Save
    // altered neither the schema nor the number of trees.
    const std::string before = Query("select count(*) from Trees; pragma schema_version");
    EXPECT_EQ(map_->Save(path), 1);
    EXPECT_EQ(Query("select count(*) from Trees; pragma schema_version"), before);
    SqlCompact::Map other(L"\\other.axf");
    // Saving under another name, setting a coordinate system and removing a layer are all refused
    // with 0 and change nothing, so a caller has to check the answer.
    EXPECT_EQ(map_->SaveAs(L"\\other.axf", other, false), 0);
    const std::wstring wkt = map_->GetCoordinateSystem();
    EXPECT_EQ(map_->SetCoordinateSystem(L"GEOGCS[\"x\"]"), 0);
    EXPECT_EQ(map_->GetCoordinateSystem(), wkt);
    EXPECT_EQ(map_->RemoveLayer(0), 0);
    EXPECT_EQ(map_->GetVectorLayerCount(), 5);
    // OpenLayer hands over a raw pointer that the caller owns; without the unique_ptr the layer
    // would leak.
    std::unique_ptr<MapLayer> named(map_->OpenLayer(L"Trees", true, 1, 0, false));
    ASSERT_NE(named, nullptr);
    // A layer opened by name is not the job's own Trees layer: its storage lists no features,
    // though its Open answers 1.
    EXPECT_EQ(static_cast<Layer*>(named.get())->GetStorage()->GetFeatureCount(), 0);
    EXPECT_EQ(static_cast<Layer*>(named.get())->GetStorage()->Open(), 1);
}

TEST_F(AxfJobTest, open_fails_for_no_database_no_catalog_and_too_many_tables) {
    // The folder is made by hand here, because the first file is written before any job exists.
    std::filesystem::create_directories(Host("My Documents"));
    WriteHost("My Documents/text.axf", std::string(200, 'x'));
    SqlCompact::Map text(L"\\My Documents\\text.axf");
    EXPECT_EQ(text.Open(L"\\My Documents\\text.axf"), 0);
    // After a failed Open the map still answers, with 0 and null instead of a crash.
    EXPECT_EQ(text.Save(L""), 0);
    EXPECT_EQ(text.OpenLayer(L"Trees", false, 0, 0, false), nullptr);
    // A sound database without a catalog. The tool's success is asserted, as otherwise Open would
    // fail for want of a file and prove nothing.
    ASSERT_EQ(std::system(
                  ("sqlite3 " + axftest::ShellQuote(Host("My Documents/plain.axf")) + " 'create table t(a)'").c_str()),
              0);
    SqlCompact::Map plain(L"\\My Documents\\plain.axf");
    EXPECT_EQ(plain.Open(L"\\My Documents\\plain.axf"), 0);
    const std::wstring many = MakeJob("many.axf", {"many.sql"});
    SqlCompact::Map full(many);
    EXPECT_EQ(full.Open(many), 0);
}

// A card pulled while its job is open: the database shrinks under the open connection. Reads fail
// instead of ending the program.
TEST_F(AxfJobTest, a_job_on_a_pulled_card_gives_read_errors) {
    MakeStandardJob();
    std::filesystem::create_directories(Host("Storage Card"));
    const std::string card = Host("Storage Card/Site.axf");
    std::filesystem::rename(HostJob(), card);
    Open(L"\\Storage Card\\Site.axf");
    // The list is read while the file is still whole, so the reads below have features to ask for.
    ASSERT_EQ(StorageAt(kTrees).GetFeatureCount(), 3);
    // Runs in a child process, because touching a mapped page behind the end of a shortened file
    // raises a signal that would end the whole test run.
    const int status = storage_testing::RunInChild([&] {
        // The child tells its outcome by exit code: 2 when the file could not be cut, 3 when a
        // read still succeeded, 0 when all six failed as they should.
        if (truncate(card.c_str(), 0) != 0)
            return 2;
        int read = 0;
        AttributeValues values{};
        MapPoint point;
        for (int i = 0; i < 3; ++i)
            read += StorageAt(kTrees).GetPoint(i, point) + StorageAt(kTrees).ReadAttributes(i, values, nullptr);
        return read == 0 ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "a read of a mapping ended the process (1 under the sanitizer, 100 without)";
}

} // namespace
