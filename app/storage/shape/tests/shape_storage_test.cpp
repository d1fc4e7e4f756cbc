/*
 * Checks the layer as the application uses it: geometry, attribute rows and, for survey jobs, GPS
 * rows, stored in parallel files where one feature index must mean the same feature in each. The
 * tests create a layer, add features and read them back through the storage, and compare the raw
 * bytes where the file format itself matters. To imitate other programs they close the layer,
 * patch or build files directly and open it again. The survey tests reuse the fixture with a
 * storage that keeps one more table for points. The last test shrinks the files under an open
 * layer.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "app/storage/shape/dbf_file.h"
#include "app/storage/shape/shape_storage.h"
#include "app/storage/shape/survey_shape_storage.h"
#include "app/storage/shape/tests/shape_test_files.h"
#include "app/storage/tests/child_process.h"
#include "platform/files/file_modes.h"

namespace {

class ShapeStorageTest : public ShapeFilesTest {
protected:
    const std::wstring path_ = L"\\My Documents\\roads.shp";

    static void Clear(AttributeValues& values) { std::memset(values, 0, sizeof(AttributeValues)); }
    // A point layer with one text field, holding one point per name (x = index).
    void MakePoints(ShapeStorage& storage, std::initializer_list<const wchar_t*> names) {
        // With Z set the points are type 11 and take 36 bytes of content, 44 with the record
        // header. Tests that patch bytes count on this size.
        ASSERT_EQ(storage.Create(kGeometryPoint, 1), 1);
        ASSERT_EQ(storage.AddField(kFieldText, L"NAME", 12, 0), 1);
        int i = 0;
        for (const wchar_t* name : names) {
            AttributeValues values;
            Clear(values);
            SetAttributeText(values[0], name);
            ASSERT_EQ(storage.AddPoint({double(i), double(10 * i), 1}, values, nullptr), 1);
            ++i;
        }
    }
    static std::wstring Name(ShapeStorage& storage, int feature) {
        AttributeValues values;
        Clear(values);
        // A row that cannot be read gives a text no test uses as a name, so a hidden row is told
        // apart from an empty one.
        if (!storage.ReadAttributes(feature, values, nullptr))
            return L"(none)";
        return values[0].text;
    }
};

TEST_F(ShapeStorageTest, create_makes_empty_files_of_the_kind) {
    ShapeStorage storage(path_);
    ASSERT_EQ(storage.Create(kGeometryLine, 1), 1);
    EXPECT_EQ(storage.GetFeatureCount(), 0);
    EXPECT_EQ(storage.HasZ(), 1);
    EXPECT_EQ(storage.GetGeometryType(), kGeometryLine);
    const std::string shp = Bytes(path_);
    EXPECT_EQ(LE(shp, 32), 13u);
    // The empty box is inside out, with minima at the largest double and maxima at the lowest. The
    // first point then replaces all four bounds without a special case for an empty layer.
    EXPECT_EQ(Double(shp, 36), DBL_MAX);
    EXPECT_EQ(Double(shp, 44), DBL_MAX);
    EXPECT_EQ(Double(shp, 52), -DBL_MAX);
    EXPECT_EQ(Double(shp, 60), -DBL_MAX);
    // A table without fields: 32 bytes of header, its terminator and the end mark.
    EXPECT_EQ(Bytes(L"\\My Documents\\roads.dbf").size(), 34u);

    ShapeStorage bad(L"\\My Documents\\bad.shp");
    // An unknown geometry kind must be refused before any file is made, or a stray .shp or .dbf
    // would be left behind.
    EXPECT_EQ(bad.Create(4, 0), 0);
    EXPECT_FALSE(Exists(L"\\My Documents\\bad.shp"));
    EXPECT_FALSE(Exists(L"\\My Documents\\bad.dbf"));
}

TEST_F(ShapeStorageTest, points_widen_the_header_box_which_never_shrinks) {
    ShapeStorage storage(path_);
    ASSERT_EQ(storage.Create(kGeometryPoint, 1), 1);
    ASSERT_EQ(storage.AddPoint({10, 20, 5}, nullptr, nullptr), 1);
    double extent[4];
    storage.GetExtent(extent);
    EXPECT_EQ(std::vector<double>(extent, extent + 4), (std::vector<double>{10, 20, 10, 20}));
    const std::string shp = Bytes(path_);
    EXPECT_EQ(Double(shp, 68), 0); // Z bounds are not widened
    EXPECT_EQ(Double(shp, 76), 0);
    // The header's length: a file open for appends may run on in zeros reserved for the next.
    ASSERT_EQ(BE(shp, 24) * 2u, 100u + 8 + 36);
    // The content starts at 108, behind the file header and the record header. Type, x and y take
    // 20 bytes, then come z and the measure, which is written as 0.
    EXPECT_EQ(Double(shp, 108 + 20), 5);
    EXPECT_EQ(Double(shp, 108 + 28), 0);
    MapPoint point;
    ASSERT_EQ(storage.GetPoint(0, point), 1);
    EXPECT_EQ(point.z, 5);

    ASSERT_EQ(storage.SetPoint(0, {-5, 30, 1}), 1);
    // The point returns to (10, 20), yet -5 and 30 stay in the box: moving a point widens the
    // bounds but never recomputes them from the remaining points.
    ASSERT_EQ(storage.SetPoint(0, {10, 20, 1}), 1);
    storage.GetExtent(extent);
    EXPECT_EQ(std::vector<double>(extent, extent + 4), (std::vector<double>{-5, 20, 10, 30}));
    ASSERT_EQ(storage.GetPoint(0, point), 1);
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(storage.GetFeatureCount(), 1);
}

TEST_F(ShapeStorageTest, deletion_moves_later_features_down_in_every_file) {
    ShapeStorage storage(path_);
    MakePoints(storage, {L"a", L"b", L"c"});
    // Here the pack happens within the call and not at close, so the caller must expect all later
    // indices to have dropped by one when it returns.
    ASSERT_EQ(storage.DeleteFeature(0), 1);
    ASSERT_EQ(storage.GetFeatureCount(), 2);
    MapPoint point;
    ASSERT_EQ(storage.GetPoint(0, point), 1);
    // The x of the old feature 1 and the name "b" have to arrive at index 0 together. If only one
    // of the files were packed, they would part.
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(Name(storage, 0), L"b");
    EXPECT_EQ(Name(storage, 1), L"c");
    EXPECT_EQ(Temporaries(), 0);
}

TEST_F(ShapeStorageTest, fields_join_only_an_empty_layer_and_read_back_by_type) {
    ShapeStorage storage(path_);
    ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldText, L"NOTE", 254, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldDate, L"WHEN", 8, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"H", 10, 3), 1);
    ASSERT_EQ(storage.AddField(kFieldLogical, L"OK", 1, 0), 1);
    // 4 is no known field type, and the refused call must not count as a field, as the count of 4
    // below confirms.
    EXPECT_EQ(storage.AddField(4, L"X", 8, 0), 0);
    AttributeValues values;
    Clear(values);
    // 300 characters come back as 250, which is less than the field's own width of 254.
    SetAttributeText(values[0], std::wstring(300, L'x'));
    values[1].date[0] = 9;
    values[1].date[1] = 3;
    values[1].date[2] = 2016;
    values[2].number = -12.25;
    values[3].logical = 1;
    ASSERT_EQ(storage.AddPoint({1, 2, 0}, values, nullptr), 1);
    ASSERT_EQ(storage.AddPoint({1, 2, 0}, nullptr, nullptr), 1);
    // Each stored row already has its length fixed by the fields, so a field is refused as soon as
    // the layer holds a feature.
    EXPECT_EQ(storage.AddField(kFieldText, L"LATE", 5, 0), 0);
    EXPECT_EQ(storage.GetFieldCount(), 4);

    AttributeValues got;
    Clear(got);
    ASSERT_EQ(storage.ReadAttributes(0, got, nullptr), 1);
    EXPECT_EQ(std::wstring(got[0].text), std::wstring(250, L'x'));
    EXPECT_EQ(got[1].date[0], 9);
    EXPECT_EQ(got[1].date[1], 3);
    EXPECT_EQ(got[1].date[2], 2016);
    EXPECT_EQ(got[2].number, -12.25);
    EXPECT_EQ(got[3].logical, 1);
    // `got` still holds the date of row 0. The zeros expected next therefore show that a blank
    // date overwrites the old values and does not merely leave them.
    ASSERT_EQ(storage.ReadAttributes(1, got, nullptr), 1);
    EXPECT_EQ(got[1].date[0], 0);
    EXPECT_EQ(got[1].date[1], 0);
    EXPECT_EQ(got[1].date[2], 0);

    values[2].number = 7;
    // Row 1 was added without attributes. It exists as a blank row all the same, so it can be
    // filled in later.
    ASSERT_EQ(storage.WriteAttributes(1, values), 1);
    ASSERT_EQ(storage.ReadAttributes(1, got, nullptr), 1);
    EXPECT_EQ(got[2].number, 7);
}

TEST_F(ShapeStorageTest, field_ranges) {
    ShapeStorage storage(path_);
    ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"A", 10, 3), 1);
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"B", 2, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"C", 1, 0), 1);
    const struct {
        int field;
        double minimum, maximum;
    } cases[] = {{0, -99999.999, 99999.999}, {1, -9, 9}, {2, 111, 222}};
    for (const auto& c : cases) {
        // The presets show which fields have a range. Of 10 characters, the sign, the point and 3
        // decimals leave 5 digits: 99999.999. Width 2 leaves one digit beside the sign, and width
        // 1 none, so there both presets stay as they were.
        double minimum = 111, maximum = 222;
        storage.GetFieldRange(c.field, minimum, maximum);
        EXPECT_NEAR(minimum, c.minimum, 1e-9) << c.field;
        EXPECT_NEAR(maximum, c.maximum, 1e-9) << c.field;
    }
}

TEST_F(ShapeStorageTest, only_the_nine_shape_types_open) {
    for (int type : {8, 31, 0}) {
        CShapeFile file(path_);
        const double box[6] = {0, 0, 0, 0, 0, 0};
        ASSERT_EQ(file.Create(type, box), 1);
        file.Close();
        // The table is supplied so that the shape type is the only reason left for `Open` to fail.
        CDbfFile(L"\\My Documents\\roads.dbf").Create(0);
        ShapeStorage storage(path_);
        EXPECT_EQ(storage.Open(), 0) << type;
    }
}

TEST_F(ShapeStorageTest, measured_layer_made_elsewhere_takes_lines_of_its_own_type) {
    {
        CShapeFile file(path_);
        const double box[6] = {0, 0, 0, 0, 0, 0};
        // Type 23 is a line with measures, a kind that `Create` of the storage is not asked for in
        // these tests, so the file is made one level below.
        ASSERT_EQ(file.Create(23, box), 1);
        file.Close();
        CDbfFile(L"\\My Documents\\roads.dbf").Create(0);
    }
    ShapeStorage storage(path_);
    ASSERT_EQ(storage.Open(), 1);
    EXPECT_EQ(storage.GetGeometryType(), kGeometryLine);
    EXPECT_EQ(storage.HasZ(), 0);
    std::unique_ptr<Line> line = storage.NewLine();
    ASSERT_NE(line, nullptr);
    // `AddPoint` of a line returns 0 for success and -1 when full, unlike `AddPoint` of the
    // storage, which returns 1 for success.
    ASSERT_EQ(line->AddPoint({1, 2, 3}), 0);
    ASSERT_EQ(line->AddPoint({4, 5, 6}), 0);
    ASSERT_EQ(storage.AddLine(*line, nullptr), 1);
    const std::string shp = Bytes(path_);
    // The new record must carry the type of its file. A plain type 3 line in a type 23 file would
    // not fit the header.
    EXPECT_EQ(LE(shp, 108), 23u);
    // 1 part, 2 points, then the measure range and both measures, all 0.
    const size_t end = BE(shp, 24) * 2u;
    ASSERT_EQ(end, 108u + 60 + 4 + 48);
    // The fixed part with one part start takes 48 bytes and the two points 32, so the measures
    // begin at 188. Four doubles follow up to 220: minimum, maximum and one measure a point. The
    // heights 3 and 6 must not turn up there.
    for (size_t at = 108 + 48 + 32; at < end; at += 8)
        EXPECT_EQ(Double(shp, at), 0) << at;
    std::unique_ptr<Line> back = storage.NewLine();
    ASSERT_EQ(storage.GetLine(0, *back), 1);
    EXPECT_EQ(back->GetPointCount(), 2);
}

TEST_F(ShapeStorageTest, lines_hold_ten_thousand_points_and_recover_to_keep_growing) {
    ShapeStorage storage(path_);
    ASSERT_EQ(storage.Create(kGeometryLine, 1), 1);
    std::unique_ptr<Line> line = storage.NewLine();
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(line->AddPoint({double(i), 0, double(i) / 2}), 0) << i;
    // The limit is 10000 points. The refused point must leave the line whole, so that it can still
    // be saved.
    EXPECT_EQ(line->AddPoint({1, 1, 1}), -1);
    EXPECT_EQ(line->GetPointCount(), 10000);
    ASSERT_EQ(storage.AddLine(*line, nullptr), 1);
    std::unique_ptr<Line> back = storage.NewLine();
    ASSERT_EQ(storage.GetLine(0, *back), 1);
    MapPoint point;
    ASSERT_EQ(back->GetPoint(9999, point), 1);
    EXPECT_EQ(point.z, 9999 / 2.0);

    std::unique_ptr<Line> logged = storage.NewLine();
    for (int i = 0; i < 3; ++i)
        logged->AddPoint({double(i), 1, 2});
    ASSERT_EQ(logged->SaveRecoveryLog(L"\\My Documents\\track"), 1);
    std::unique_ptr<Line> recovered = storage.NewLine();
    ASSERT_EQ(recovered->LoadRecoveryLog(L"\\My Documents\\track"), 1);
    EXPECT_EQ(recovered->GetPointCount(), 3);
    int added = 0;
    while (recovered->AddPoint({0, 0, 0}) == 0)
        ++added;
    // A line loaded from its log must have room for the full 10000 again and not just for the 3
    // points it was loaded with, or a resumed track could not grow.
    EXPECT_EQ(added, 9997);
}

TEST_F(ShapeStorageTest, prj_keeps_its_first_line_with_the_line_break) {
    files::WriteBinaryFile(L"\\My Documents\\roads.prj", "GEOGCS[\"x\"]\nsecond line\n");
    ShapeStorage storage(path_);
    // The line break is part of the result when the file has one, so callers must allow for it. A
    // file without one gives its text as it stands.
    EXPECT_EQ(storage.GetCoordinateSystem(), L"GEOGCS[\"x\"]\n");
    files::WriteBinaryFile(L"\\My Documents\\roads.prj", "GEOGCS[\"y\"]");
    // A new storage object does the second read, so nothing remembered from the first file can
    // answer. Neither object needs to be open.
    EXPECT_EQ(ShapeStorage(path_).GetCoordinateSystem(), L"GEOGCS[\"y\"]");
}

TEST_F(ShapeStorageTest, rows_other_programs_marked_deleted_hide_their_features_and_leave_with_a_pack) {
    {
        ShapeStorage made(path_);
        MakePoints(made, {L"a", L"b", L"c", L"d"});
    }
    // Row 1 marked by another program, without repacking.
    std::string dbf = Bytes(L"\\My Documents\\roads.dbf");
    // The header has 32 bytes, one 32-byte field descriptor and a terminator, 65 in all. A row is
    // its flag and 12 characters, so the flag of row 1 is byte 78; '*' is the dBase mark for a
    // deleted row.
    dbf[33 + 32 + 13 * 1] = '*';
    Put(L"\\My Documents\\roads.dbf", dbf);
    ShapeStorage storage(path_);
    ASSERT_EQ(storage.Open(), 1);
    // The marked row still counts, because the features behind it keep their indices until a pack.
    // Callers that loop over the count must expect reads in between to fail.
    EXPECT_EQ(storage.GetFeatureCount(), 4);
    MapPoint point;
    EXPECT_EQ(storage.GetPoint(1, point), 0);
    EXPECT_EQ(Name(storage, 1), L"(none)");
    ASSERT_EQ(storage.GetPoint(2, point), 1);
    EXPECT_EQ(point.x, 2);
    EXPECT_EQ(Name(storage, 2), L"c");

    // Deleting feature 3 packs the marked row away in both files, which stay aligned.
    ASSERT_EQ(storage.DeleteFeature(3), 1);
    // Two rows leave, the marked "b" and the deleted "d", so the count drops from 4 to 2 and "c"
    // moves from index 2 to 1.
    ASSERT_EQ(storage.GetFeatureCount(), 2);
    ASSERT_EQ(storage.GetPoint(1, point), 1);
    EXPECT_EQ(point.x, 2);
    EXPECT_EQ(Name(storage, 1), L"c");
}

TEST_F(ShapeStorageTest, null_and_foreign_records_are_no_points) {
    {
        ShapeStorage made(path_);
        MakePoints(made, {L"a", L"b"});
    }
    std::string shp = Bytes(path_);
    // Record 0 becomes a null shape of the same length; record 1 a type-1 point in a type-11 file.
    PutLE(shp, 108, 0);
    // Record 0 takes 44 bytes from 100 on, so the type word of record 1 is at 152. Its length is
    // unchanged and only its type disagrees with the file.
    PutLE(shp, 100 + 44 + 8, 1);
    Put(path_, shp);
    ShapeStorage storage(path_);
    ASSERT_EQ(storage.Open(), 1);
    MapPoint point;
    EXPECT_EQ(storage.GetPoint(0, point), 0);
    EXPECT_EQ(storage.GetPoint(1, point), 0);
    // A line read from a point layer has to fail as well. The line is built directly and not
    // through `NewLine`, so it has a kind the layer does not store.
    std::unique_ptr<Line> line = std::make_unique<ShapeLine<CPolyLine>>(kGeometryLine, 0);
    EXPECT_EQ(storage.GetLine(0, *line), 0);
}

class SurveyShapeStorageTest : public ShapeStorageTest {
protected:
    const std::wstring job_ = L"\\My Documents\\job.shp";
    const std::wstring gps_ = L"\\My Documents\\job.gps";

    // Only the latitude varies between calls, so it tells the GPS rows apart once features have
    // moved.
    static GpsData Data(double latitude) {
        GpsData d;
        d.latitude = latitude;
        d.longitude = 14.50543219;
        d.altitude = 342.25;
        d.deltaX = 1.5;
        d.deltaY = -2.25;
        d.deltaZ = 0.125;
        d.satellites = 14;
        d.pdop = 1.4f;
        d.status = 5;
        d.glonass = true;
        d.hrms = 0.012f;
        d.vrms = 0.021f;
        d.year = 2009;
        d.month = 3;
        d.day = 7;
        d.hour = 9;
        d.minute = 5;
        d.second = 3;
        d.millisecond = 250;
        d.occupationTime = 12;
        d.antennaHeight = 1.8;
        d.antennaSlant = true;
        d.offsetDistance = 2.5;
        d.offsetBearing = 90.5;
        return d;
    }
};

TEST_F(SurveyShapeStorageTest, a_point_job_keeps_gps_rows_aligned_with_its_points) {
    SurveyShapeStorage storage(job_);
    ASSERT_EQ(storage.Create(kGeometryPoint, 1), 1);
    std::string gps = Bytes(gps_);
    // 801 bytes of header are 32 for the fixed part, 24 field descriptors of 32 bytes and the
    // terminator. Each row takes 142 bytes including its flag.
    EXPECT_EQ(LE(gps, 8) & 0xFFFF, 801u);
    EXPECT_EQ(LE(gps, 10) & 0xFFFF, 142u);
    EXPECT_EQ(LE(gps, 4), 0u);
    EXPECT_EQ(LE(Bytes(job_), 32), 11u);
    EXPECT_EQ(Bytes(L"\\My Documents\\job.dbf").size(), 34u);

    const GpsData first = Data(46.05123456789);
    ASSERT_EQ(storage.AddPoint({1, 2, 3}, nullptr, &first), 1);
    gps = Bytes(gps_);
    ASSERT_EQ(LE(gps, 4), 1u);
    ASSERT_GE(gps.size(), 801u + 142 + 1);
    EXPECT_EQ(uint8_t(gps[801 + 142]), 0x1A); // the end mark behind the row
    GpsData got;
    AttributeValues values;
    ASSERT_EQ(storage.ReadAttributes(0, values, &got), 1);
    // The table keeps 8 decimals of the latitude: 46.05123456789 comes back as 46.05123457.
    EXPECT_NEAR(got.latitude, 46.05123457, 1e-12);
    EXPECT_NEAR(got.pdop, 1.4, 1e-6);
    EXPECT_NEAR(got.hrms, 0.012, 1e-6);
    EXPECT_EQ(got.satellites, 14);
    EXPECT_EQ(got.status, 5);
    EXPECT_TRUE(got.glonass);
    EXPECT_EQ(got.millisecond, 250);
    EXPECT_EQ(got.occupationTime, 12);
    EXPECT_TRUE(got.antennaSlant);
    EXPECT_NEAR(got.offsetBearing, 90.5, 1e-9);

    // A point without GPS data gets a blank row; a value too wide for its field stays blank.
    ASSERT_EQ(storage.AddPoint({2, 3, 4}, nullptr, nullptr), 1);
    GpsData wide = Data(47);
    wide.altitude = 12345678.5; // N10.3 holds at most 999999.999
    ASSERT_EQ(storage.AddPoint({3, 4, 5}, nullptr, &wide), 1);
    ASSERT_EQ(storage.GetFeatureCount(), 3);
    got = GpsData();
    // The preset would survive if a blank row left the structure alone. The 0 shows that blank
    // fields are read as zeros.
    got.satellites = 99;
    ASSERT_EQ(storage.ReadAttributes(1, values, &got), 1);
    EXPECT_EQ(got.satellites, 0);
    EXPECT_EQ(got.latitude, 0);
    ASSERT_EQ(storage.ReadAttributes(2, values, &got), 1);
    // Only the field that overflowed is blank. The latitude in the same row is kept, so one bad
    // value does not cost the whole fix.
    EXPECT_EQ(got.altitude, 0);
    EXPECT_EQ(got.latitude, 47);

    // Deleting feature 0 removes gps row 0 too.
    ASSERT_EQ(storage.DeleteFeature(0), 1);
    ASSERT_EQ(storage.GetFeatureCount(), 2);
    ASSERT_EQ(storage.ReadAttributes(1, values, &got), 1);
    // The old feature 2 is now feature 1 and brings its latitude of 47 along. A GPS table left
    // unpacked would answer with the blank row here.
    EXPECT_EQ(got.latitude, 47);
    EXPECT_EQ(LE(Bytes(gps_), 4), 2u);
    EXPECT_EQ(Temporaries(), 0);
}

TEST_F(SurveyShapeStorageTest, a_point_job_without_its_gps_table_opens_and_a_line_job_has_none) {
    {
        SurveyShapeStorage storage(job_);
        ASSERT_EQ(storage.Create(kGeometryPoint, 1), 1);
        ASSERT_EQ(storage.AddPoint({1, 2, 3}, nullptr, nullptr), 1);
    }
    files::DeleteFile(gps_);
    SurveyShapeStorage storage(job_);
    ASSERT_EQ(storage.Open(), 1);
    EXPECT_FALSE(storage.HasGpsTable());
    GpsData untouched;
    untouched.satellites = 77;
    AttributeValues values;
    EXPECT_EQ(storage.ReadAttributes(0, values, &untouched), 1);
    // Without the table `ReadAttributes` still succeeds and leaves the GPS data as it was. Callers
    // must clear the structure themselves or ask `HasGpsTable` first.
    EXPECT_EQ(untouched.satellites, 77);
    ASSERT_EQ(storage.AddPoint({1, 2, 3}, nullptr, &untouched), 1);
    // Adding a point with GPS data does not bring the table back. A table started now would have
    // no rows for the earlier points and be out of step.
    EXPECT_FALSE(Exists(gps_));

    SurveyShapeStorage line(L"\\My Documents\\line.shp");
    ASSERT_EQ(line.Create(kGeometryLine, 1), 1);
    EXPECT_FALSE(Exists(L"\\My Documents\\line.gps"));
}

// A card pulled while its layer is open: the files shrink under the open storage. Reads fail
// instead of ending the program. The index spans more than a page, as a mapped one would.
TEST_F(ShapeStorageTest, a_layer_on_a_pulled_card_gives_read_errors) {
    ASSERT_TRUE(files::CreateFolders(L"\\Storage Card\\Jobs"));
    const std::wstring shp = L"\\Storage Card\\Jobs\\pulled.shp";
    ShapeStorage storage(shp);
    ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
    ASSERT_EQ(storage.AddField(kFieldText, L"NAME", 200, 0), 1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(storage.AddPoint({double(i), 1, 0}, nullptr, nullptr), 1);
    // The reads run in a child because touching a mapped page behind the end of a shrunken file
    // raises SIGBUS, which would otherwise end the whole test run.
    const int status = storage_testing::RunInChild([&] {
        MapPoint point;
        AttributeValues values{};
        // The last feature is read first, to show that the layer works before the cut and that
        // later failures come from it.
        if (!storage.GetPoint(999, point) || !storage.ReadAttributes(999, values, nullptr))
            return 1;
        // 120 bytes keep the file header and cut into the first records, so the storage goes on
        // with counts and lengths that the files no longer bear out.
        for (const wchar_t* extension : {L".shp", L".shx", L".dbf"})
            if (truncate(HostPath(ReplaceExtensionOf(shp, extension)).c_str(), 120) != 0)
                return 2;
        int read = 0;
        for (int i = 0; i < 1000; ++i)
            read += storage.GetPoint(i, point) + storage.ReadAttributes(i, values, nullptr);
        // Each successful read adds 1, so 2000 would mean that no read noticed the cut. Some may
        // still succeed from what is already in memory, hence no exact count.
        return read < 2000 ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "a read of a mapping ended the process (1 under the sanitizer, 100 without)";
}

} // namespace
