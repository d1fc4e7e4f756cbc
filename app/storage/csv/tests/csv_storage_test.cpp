/*
 * Runs the survey and the layer storage against real files below a test device root and compares
 * the resulting bytes, or what a second storage object reads back. Most tests follow one path:
 * fill the attribute slots, add points, then check the file, the counts and the records, often
 * after reopening, since that proves the data came from disk and not from memory. The later tests
 * put the storage under a file size limit or a read-only folder and expect a refused store to
 * leave file and counts unchanged. A coordinate system, when used, is set before Create.
 */
#include <gtest/gtest.h>

#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/storage/csv/csv_gis_storage.h"
#include "app/storage/csv/survey_storage.h"
#include "app/storage/tests/child_process.h"
#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::wstring kWkt = L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                          L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]";
// Held without a line end, because a record brings its own "\r\n" in front; tests that build a
// file by hand add it themselves.
const std::string kSurveyHeader =
    "Id,Description,X,Y,Z,Latitude,Longitude,Altitude,Delta X ECEF,Delta Y ECEF,Delta Z ECEF,Satellites,PDOP,Status,"
    "GLONASS,HRMS,VRMS,Year,Month,Day,Hour,Minute,Second,Millisecond,Occupation time,Antenna height,Antenna slant,"
    "Offset distance,Offset bearing";

class CsvStorageTest : public DeviceRootTest {
protected:
    // Raw bytes, so that line ends and a missing final line end show up in comparisons. A file
    // that does not exist reads as an empty string.
    std::string Bytes(const std::wstring& path) const {
        std::ifstream in(HostPath(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The folder is made first because an ofstream does not create one. Existing contents are
    // replaced, and the stream closes on return, so a storage opened next sees the full bytes.
    void Put(const std::wstring& path, const std::string& bytes) const {
        files::CreateFolders(L"\\My Documents");
        std::ofstream out(HostPath(path), std::ios::binary);
        out << bytes;
    }
    // Clears all slots first, since the tests reuse one array for several points and for reading;
    // otherwise text from an earlier record could stay in a slot.
    static void Values(AttributeValues& values, const std::wstring& id, const std::wstring& description) {
        for (AttributeValue& v : values)
            v.text[0] = L'\0';
        SetAttributeText(values[0], id);
        SetAttributeText(values[1], description);
    }
    // All 24 values are set and none is zero, so a column that is dropped in writing or left
    // cleared in reading cannot pass for a correct one.
    static GpsData FixedData() {
        GpsData d;
        d.latitude = 46.05123456;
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
        d.millisecond = 7;
        d.occupationTime = 10;
        d.antennaHeight = 2.0;
        d.antennaSlant = true;
        d.offsetDistance = 1.5;
        d.offsetBearing = 90.5;
        return d;
    }

    const std::wstring job_ = L"\\My Documents\\job.csv";
};

TEST_F(CsvStorageTest, survey_file_holds_wkt_header_and_short_and_long_records) {
    files::CreateFolders(L"\\My Documents");
    SurveyStorage storage(job_);
    ASSERT_TRUE(storage.SetCoordinateSystem(kWkt));
    ASSERT_TRUE(storage.Create(1, 1));
    AttributeValues values{};
    Values(values, L"P1", L"");
    ASSERT_TRUE(storage.AddPoint({10.5, 45.2, 100}, values, nullptr));
    Values(values, L"P2", L"");
    // Together with the null pointers around it, this checks both ways to a short record.
    GpsData none; // status 0: no GPS data, the short record
    ASSERT_TRUE(storage.AddPoint({500000, 4000000, 10}, values, &none));
    Values(values, L"", L"");
    ASSERT_TRUE(storage.AddPoint({100, 50, 0}, values, nullptr));
    Values(values, L"P4", L"kerb");
    const GpsData fixed = FixedData();
    ASSERT_TRUE(storage.AddPoint({15.25, 46.5, 300}, values, &fixed));

    // A record starts with its line end, so the file ends right behind the last field. P2 has x =
    // 500000, above 360, and so prints 3 decimals where the others print 8. In the long record the
    // status is a word, GLONASS is Y or N, the antenna slant is 1 or 0, and time parts are not
    // padded.
    const std::string expected =
        std::string(text::WideToAnsi(kWkt)) + "\r\n" + kSurveyHeader +
        "\r\nP1,,10.50000000,45.20000000,100.000"
        "\r\nP2,,500000.000,4000000.000,10.000"
        "\r\n,,100.00000000,50.00000000,0.000"
        "\r\nP4,kerb,15.25000000,46.50000000,300.000,46.05123456,14.50543219,342.250,1.500,-2.250,0.125,14,1.4,FIXED,"
        "Y,0.012,0.021,2009,3,7,9,5,3,7,10,2.000,1,1.500,90.5";
    EXPECT_EQ(Bytes(job_), expected);
    EXPECT_EQ(storage.GetFeatureCount(), 4);
    EXPECT_EQ(storage.GetFieldCount(), 2);
    EXPECT_EQ(storage.GetTitle(), L"job");
    // Room for 7 characters and the terminator: "Description" comes back as "Descrip".
    wchar_t name[8];
    EXPECT_STREQ(storage.GetFieldName(1, name, 8), L"Descrip"); // cut to the buffer
    EXPECT_STREQ(storage.GetFieldName(0, name, 8), L"Id");
    // The order is min x, min y, max x, max y: 10.5 is the smallest x of the four points and
    // 4000000 the largest y.
    double extent[4];
    storage.GetExtent(extent);
    EXPECT_EQ(extent[0], 10.5);
    EXPECT_EQ(extent[3], 4000000);
}

TEST_F(CsvStorageTest, survey_records_read_back_after_reopening) {
    files::CreateFolders(L"\\My Documents");
    const GpsData fixed = FixedData();
    {
        // The inner scope destroys the writing storage before the file is opened again, so the
        // second object can have its records from the file alone.
        SurveyStorage storage(job_);
        ASSERT_TRUE(storage.SetCoordinateSystem(kWkt));
        ASSERT_TRUE(storage.Create(1, 1));
        AttributeValues values{};
        Values(values, L"P1", L"first");
        ASSERT_TRUE(storage.AddPoint({15.1, 46.1, 301}, values, nullptr));
        Values(values, L"P2", L"second");
        ASSERT_TRUE(storage.AddPoint({15.2, 46.2, 302}, values, &fixed));
    }
    SurveyStorage storage(job_);
    ASSERT_TRUE(storage.Open());
    EXPECT_EQ(storage.GetCoordinateSystem(), kWkt + L"\n"); // line 1 as read
    ASSERT_EQ(storage.GetFeatureCount(), 2);
    MapPoint point;
    ASSERT_TRUE(storage.GetPoint(1, point));
    EXPECT_EQ(point.x, 15.2);
    EXPECT_EQ(point.z, 302);
    AttributeValues values{};
    // Starts filled on purpose: reading the short record 0 must reset it, not merely leave it
    // alone.
    GpsData data = fixed;
    ASSERT_TRUE(storage.ReadAttributes(0, values, &data));
    EXPECT_STREQ(values[0].text, L"P1");
    EXPECT_STREQ(values[1].text, L"first");
    EXPECT_EQ(data.status, 0); // short record: cleared
    EXPECT_EQ(data.latitude, 0);
    ASSERT_TRUE(storage.ReadAttributes(1, values, &data));
    EXPECT_STREQ(values[0].text, L"P2");
    EXPECT_DOUBLE_EQ(data.latitude, fixed.latitude);
    EXPECT_EQ(data.status, 5);
    EXPECT_TRUE(data.glonass);
    EXPECT_EQ(data.millisecond, 7);
    EXPECT_EQ(data.occupationTime, 10);
    EXPECT_TRUE(data.antennaSlant);
    EXPECT_EQ(data.offsetBearing, 90.5);
    // Two records have the indexes 0 and 1, so 2 is refused.
    EXPECT_FALSE(storage.ReadAttributes(2, values, &data));
}

TEST_F(CsvStorageTest, survey_loader_skips_bad_lines_and_reads_empty_status) {
    // Four lines, two of them usable: B has "east" for x, which does not scan, and the third line
    // has no coordinates at all. C therefore becomes index 1, not 3.
    Put(job_, kSurveyHeader + "\r\nA,,1.0,2.0,3.0\r\nB,,east,2.0,3.0\r\nonly one comma\r\n"
                              "C,,4.0,5.0,6.0,1,2,3,4,5,6,7,1.5,,N,0.5,0.6,2020,1,2,3,4,5,6,7,8.0,0,9.0,10.0\r\n");
    SurveyStorage storage(job_);
    ASSERT_TRUE(storage.Open());
    EXPECT_EQ(storage.GetCoordinateSystem(), L""); // line 1 holds no "[": it is the header
    ASSERT_EQ(storage.GetFeatureCount(), 2);
    AttributeValues values{};
    GpsData data;
    ASSERT_TRUE(storage.ReadAttributes(1, values, &data));
    EXPECT_STREQ(values[0].text, L"C");
    // The status field between 1.5 and N is empty and reads as 0, yet the record is still a long
    // one. The values behind it must keep their columns, which hrms, year and the last field
    // confirm.
    EXPECT_EQ(data.status, 0);
    EXPECT_FALSE(data.glonass);
    EXPECT_EQ(data.satellites, 7);
    EXPECT_FLOAT_EQ(data.hrms, 0.5f);
    EXPECT_EQ(data.year, 2020);
    EXPECT_EQ(data.offsetBearing, 10.0);
}

TEST_F(CsvStorageTest, storage_without_coordinate_system_keeps_its_header_on_reopening) {
    files::CreateFolders(L"\\My Documents");
    {
        SurveyStorage storage(job_);
        ASSERT_TRUE(storage.Create(1, 1));
        AttributeValues values{};
        Values(values, L"P1", L"");
        ASSERT_TRUE(storage.AddPoint({1, 2, 3}, values, nullptr));
    }
    EXPECT_EQ(Bytes(job_), kSurveyHeader + "\r\nP1,,1.00000000,2.00000000,3.000");
    SurveyStorage storage(job_);
    ASSERT_TRUE(storage.Open());
    EXPECT_EQ(storage.GetFeatureCount(), 1);
}

TEST_F(CsvStorageTest, missing_columns_refuse_to_open) {
    std::string header = kSurveyHeader;
    // The comma and the 7 letters make 8 characters, so exactly one column goes. The record below
    // would be readable by itself; it is the header that makes Open refuse.
    header.erase(header.find(",GLONASS"), 8);
    Put(job_, header + "\r\nA,,1,2,3");
    EXPECT_FALSE(SurveyStorage(job_).Open());

    const std::wstring layer = L"\\My Documents\\layer.csv";
    Put(layer, "X,Y,Name\r\n1,2,a\r\n");
    EXPECT_FALSE(CsvGisStorage(layer).Open()); // records without Z
    Put(layer, "X,Y,Name\r\n");
    EXPECT_TRUE(CsvGisStorage(layer).Open()); // no records yet: Z comes with the first point
}

TEST_F(CsvStorageTest, values_with_commas_or_line_breaks_are_written_blank) {
    files::CreateFolders(L"\\My Documents");
    {
        SurveyStorage storage(job_);
        ASSERT_TRUE(storage.Create(1, 1));
        AttributeValues values{};
        // A comma, CR or LF inside a value would start a new field or line, as values are not
        // quoted. Each such character becomes one blank: ", " ends up as two blanks and "\r\n" as
        // two more.
        Values(values, L"P,1", L"kerb, north\r\nside");
        const GpsData fixed = FixedData();
        ASSERT_TRUE(storage.AddPoint({15.25, 46.5, 300}, values, &fixed));
    }
    SurveyStorage storage(job_);
    ASSERT_TRUE(storage.Open());
    ASSERT_EQ(storage.GetFeatureCount(), 1);
    AttributeValues values{};
    GpsData data;
    ASSERT_TRUE(storage.ReadAttributes(0, values, &data));
    EXPECT_STREQ(values[0].text, L"P 1");
    EXPECT_STREQ(values[1].text, L"kerb  north  side");
    // Satellites stands behind both texts, so the right value here shows that the blanked
    // characters did not shift the columns.
    EXPECT_EQ(data.satellites, 14);
}

TEST_F(CsvStorageTest, delete_and_edit_rewrite_the_file_and_keep_offsets_right) {
    files::CreateFolders(L"\\My Documents");
    SurveyStorage storage(job_);
    ASSERT_TRUE(storage.SetCoordinateSystem(kWkt));
    ASSERT_TRUE(storage.Create(1, 1));
    AttributeValues values{};
    const GpsData fixed = FixedData();
    // Gives the points (16, 47, 301), (17, 48, 302) and (18, 49, 303). P3 alone has GPS data, so
    // the tests below can follow a long record through the rewrites.
    for (int i = 1; i <= 3; ++i) {
        Values(values, L"P" + std::to_wstring(i), L"");
        ASSERT_TRUE(storage.AddPoint({15.0 + i, 46.0 + i, 300.0 + i}, values, i == 3 ? &fixed : nullptr));
    }
    // Removes P2, which moves P3 from index 1... to the place P2 had; the working copy used for
    // the rewrite must be gone afterwards.
    ASSERT_TRUE(storage.DeleteFeature(1));
    EXPECT_FALSE(files::FileExists(storage.GetWorkingCopyPath()));
    ASSERT_EQ(storage.GetFeatureCount(), 2);
    GpsData data;
    // P3 now starts earlier in the file than when it was added, so this read fails or gives wrong
    // text if the offsets were not renewed.
    ASSERT_TRUE(storage.ReadAttributes(1, values, &data));
    EXPECT_STREQ(values[0].text, L"P3");
    EXPECT_EQ(data.status, 5);
    double extent[4];
    storage.GetExtent(extent);
    EXPECT_EQ(extent[2], 18.0); // the extent never shrinks
    EXPECT_EQ(extent[3], 49.0);

    Values(values, L"P3b", L"edited");
    // No GPS data is passed here, yet the rewritten record must keep the values it had: the byte
    // check below finds 46.05123456 behind the new texts, and the reopened file still gives
    // millisecond 7.
    ASSERT_TRUE(storage.WriteAttributes(1, values));
    ASSERT_TRUE(storage.SetPoint(0, {10, 20, 30})); // memory only until that record is rewritten
    ASSERT_TRUE(storage.AddPoint({15.5, 46.5, 0}, values, nullptr));
    // The two ends differ: a negative index is refused, while one past the last record succeeds
    // and removes nothing.
    EXPECT_FALSE(storage.DeleteFeature(-1));
    ASSERT_TRUE(storage.DeleteFeature(5)); // behind the records: copied unchanged

    const std::string bytes = Bytes(job_);
    // P1 still shows 16, 47, 301 although SetPoint gave it 10, 20, 30, because its own record was
    // not formatted again.
    EXPECT_NE(bytes.find("\r\nP1,,16.00000000,47.00000000,301.000\r\nP3b,edited,18.00000000,49.00000000,303.000,"
                         "46.05123456"),
              std::string::npos)
        << bytes;
    SurveyStorage reopened(job_);
    ASSERT_TRUE(reopened.Open());
    // P1, P3b and the point added last, which carries the same texts as P3b because it was given
    // the same values.
    ASSERT_EQ(reopened.GetFeatureCount(), 3);
    ASSERT_TRUE(reopened.ReadAttributes(1, values, &data));
    EXPECT_STREQ(values[1].text, L"edited");
    EXPECT_EQ(data.millisecond, 7);
}

TEST_F(CsvStorageTest, set_coordinate_system_replaces_line_one) {
    files::CreateFolders(L"\\My Documents");
    SurveyStorage storage(job_);
    ASSERT_TRUE(storage.SetCoordinateSystem(kWkt));
    EXPECT_EQ(Bytes(job_), text::WideToAnsi(kWkt)); // before Create: the WKT alone
    ASSERT_TRUE(storage.Create(1, 1));
    AttributeValues values{};
    Values(values, L"P1", L"");
    ASSERT_TRUE(storage.AddPoint({1, 2, 3}, values, nullptr));
    const std::wstring other = L"GEOGCS[\"Other\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.25]],PRIMEM[\"G\",0],"
                               L"UNIT[\"Degree\",0.0174532925199433]]";
    // The new WKT is shorter than the old one, so the header and the record have to move up;
    // nothing of the old line may remain, and the point count must not change.
    ASSERT_TRUE(storage.SetCoordinateSystem(other));
    EXPECT_EQ(Bytes(job_), text::WideToAnsi(other) + "\r\n" + kSurveyHeader + "\r\nP1,,1.00000000,2.00000000,3.000");
    EXPECT_EQ(storage.GetFeatureCount(), 1);
}

TEST_F(CsvStorageTest, open_restores_the_file_from_a_lone_working_copy) {
    // Puts job.tmp in place with no job.csv beside it. Open has to bring the data back under the
    // job's own name, so afterwards the .tmp is gone and the .csv is there.
    Put(L"\\My Documents\\job.tmp", kSurveyHeader + "\r\nA,,1,2,3");
    SurveyStorage storage(job_);
    ASSERT_TRUE(storage.Open());
    EXPECT_EQ(storage.GetFeatureCount(), 1);
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\job.tmp"));
    EXPECT_TRUE(files::FileExists(job_));
}

TEST_F(CsvStorageTest, gis_layer_puts_coordinates_behind_its_fields) {
    files::CreateFolders(L"\\My Documents");
    const std::wstring path = L"\\My Documents\\trees.csv";
    CsvGisStorage storage(path);
    ASSERT_TRUE(storage.Create(1, 1));
    // 250 is the widest field accepted, the same length to which attribute text is cut; 251 fails
    // on the next line.
    ASSERT_TRUE(storage.AddField(0, L"Name", 250, 0));
    EXPECT_FALSE(storage.AddField(0, L"Wide", 251, 0));
    ASSERT_TRUE(storage.AddField(0, L"Code", 20, 0));
    AttributeValues values{};
    SetAttributeText(values[0], L"oak");
    SetAttributeText(values[1], L"");
    ASSERT_TRUE(storage.AddPoint({500000.5, 4000000.25, 10}, values, nullptr));
    // The first point completes the header with X, Y and Z behind the fields, so from then on no
    // further field is accepted.
    EXPECT_FALSE(storage.AddField(0, L"Late", 10, 0));
    ASSERT_TRUE(storage.AddPoint({1, 2, 3}, nullptr, nullptr));
    // A layer prints 6 decimals whatever the size of the number, unlike a survey file. Null values
    // give empty fields, so the second record keeps its two leading commas.
    EXPECT_EQ(Bytes(path),
              "Name,Code,X,Y,Z\r\noak,,500000.500000,4000000.250000,10.000000\r\n,,1.000000,2.000000,3.000000");
    EXPECT_EQ(storage.GetFieldCount(), 2);

    ASSERT_TRUE(storage.DeleteFeature(0));
    // Reopened after the delete to show that the header survived the rewrite and that the second
    // point now is index 0.
    CsvGisStorage reopened(path);
    ASSERT_TRUE(reopened.Open());
    ASSERT_EQ(reopened.GetFeatureCount(), 1);
    MapPoint point;
    ASSERT_TRUE(reopened.GetPoint(0, point));
    EXPECT_EQ(point.y, 2);
}

TEST_F(CsvStorageTest, gis_loader_reads_one_record_per_line) {
    const std::wstring path = L"\\My Documents\\peer.csv";
    // Against five columns, "4,5" is too short and is dropped, the "third" line has a field too
    // many, and the last line has empty coordinates but all its commas, so it counts as a record.
    Put(path, "X,Y,Z,Name,Note\r\n1.5,2.5,3.5,first,\r\n4,5\r\n7,8,9,third,x,y\r\n,,,empty,\r\n");
    CsvGisStorage storage(path);
    ASSERT_TRUE(storage.Open());
    ASSERT_EQ(storage.GetFeatureCount(), 3); // the short line is dropped alone
    EXPECT_EQ(storage.GetFieldCount(), 2);
    AttributeValues values{};
    ASSERT_TRUE(storage.ReadAttributes(0, values, nullptr));
    EXPECT_STREQ(values[0].text, L"first");
    EXPECT_STREQ(values[1].text, L"");
    ASSERT_TRUE(storage.ReadAttributes(1, values, nullptr));
    EXPECT_STREQ(values[0].text, L"third");
    EXPECT_STREQ(values[1].text, L"x,y"); // the last column takes the rest of its line
    MapPoint point;
    ASSERT_TRUE(storage.GetPoint(2, point));
    EXPECT_EQ(point.x, 0); // no number reads as 0
    ASSERT_TRUE(storage.GetPoint(0, point));
    EXPECT_EQ(point.z, 3.5);
    // The array still holds the texts of record 1, so record 0 is about to receive "x,y" as its
    // Note; this is where the blanked "x y" below comes from.
    SetAttributeText(values[0], L"renamed");
    ASSERT_TRUE(storage.WriteAttributes(0, values));
    ASSERT_TRUE(storage.ReadAttributes(2, values, nullptr)); // the edited record lands where it was
    EXPECT_STREQ(values[0].text, L"empty");
    ASSERT_TRUE(storage.ReadAttributes(0, values, nullptr));
    EXPECT_STREQ(values[0].text, L"renamed");
    EXPECT_STREQ(values[1].text, L"x y"); // written again, the comma blanked
}

} // namespace

TEST_F(CsvStorageTest, a_point_the_full_disk_refuses_leaves_file_and_counts_as_they_were) {
    files::CreateFolders(L"\\My Documents");
    {
        SurveyStorage storage(job_);
        ASSERT_TRUE(storage.SetCoordinateSystem(kWkt));
        ASSERT_TRUE(storage.Create(1, 1));
    }
    // The size of the WKT and header, from which the limit is reckoned.
    const std::string empty = Bytes(job_);
    const GpsData data = FixedData();
    // Room for one record and part of the next.
    const int status = storage_testing::RunWithFileSizeLimit(static_cast<off_t>(empty.size()) + 300, [&] {
        // The steps report through return values, 1 to 5 for the step that failed and 0 for
        // success, which arrive in `status`.
        SurveyStorage storage(job_);
        AttributeValues values{};
        if (!storage.Open())
            return 1;
        Values(values, L"P1", L"kept");
        if (!storage.AddPoint({1, 2, 3}, values, &data))
            return 2;
        // Taken after the first point as the state the refused one must leave behind.
        const std::string one = Bytes(job_);
        // With its line end, the P1 record takes 154 bytes and this one would need 157. Of the 300
        // allowed, 146 are left, so the write breaks off inside the record, and the part already
        // written must be removed again.
        Values(values, L"P2", L"refused");
        if (storage.AddPoint({4, 5, 6}, values, &data) || storage.GetFeatureCount() != 1 || Bytes(job_) != one)
            return 3;
        if (!storage.ReadAttributes(0, values, nullptr) || std::wstring(values[1].text) != L"kept")
            return 4;
        // The same storage object goes on: after a refused write it must still append at the right
        // place and find its first record.
        storage_testing::LiftFileSizeLimit(); // space freed
        Values(values, L"P3", L"after");
        if (!storage.AddPoint({7, 8, 9}, values, &data) || !storage.ReadAttributes(0, values, nullptr))
            return 5;
        return 0;
    });
    ASSERT_EQ(status, 0);
    SurveyStorage reopened(job_);
    ASSERT_TRUE(reopened.Open());
    ASSERT_EQ(reopened.GetFeatureCount(), 2);
    AttributeValues values{};
    for (int i : {0, 1})
        ASSERT_TRUE(reopened.ReadAttributes(i, values, nullptr)) << i;
    EXPECT_STREQ(values[0].text, L"P3");
    // Not even the beginning of the refused record may be left between P1 and P3.
    EXPECT_EQ(Bytes(job_).find("P2"), std::string::npos);

    // The first point of a layer also writes its coordinate titles: refused, they go too.
    const std::wstring layer = L"\\My Documents\\layer.csv";
    Put(layer, "Name");
    ASSERT_EQ(storage_testing::RunWithFileSizeLimit(
                  4 + 8,
                  [&] {
                      // The 8 bytes allowed behind "Name" would hold the titles ",X,Y,Z", which
                      // take 6, but no record. Without an undo of the titles the file would keep
                      // them with no point.
                      CsvGisStorage storage(layer);
                      return storage.Open() && !storage.AddPoint({1, 2, 3}, nullptr, nullptr) ? 0 : 1;
                  }),
              0);
    EXPECT_EQ(Bytes(layer), "Name");
}

TEST_F(CsvStorageTest, a_job_in_a_read_only_folder_opens_to_be_viewed_and_refuses_stores) {
    const std::string bytes = kSurveyHeader + "\r\nA,first,1.0,2.0,3.0\r\nB,second,4.0,5.0,6.0";
    // Written before the folder becomes read-only, and kept to compare with at the end.
    Put(job_, bytes);
    const int status = storage_testing::RunWithReadOnlyFolder(HostPath(L"\\"), HostPath(L"\\My Documents"), [&] {
        SurveyStorage storage(job_);
        if (!storage.Open() || storage.GetFeatureCount() != 2)
            return 1;
        AttributeValues values{};
        if (!storage.ReadAttributes(1, values, nullptr) || std::wstring(values[1].text) != L"second")
            return 2;
        // All four calls must report failure; the first that succeeds ends the test with code 3.
        if (storage.AddPoint({1, 1, 1}, values, nullptr) || storage.WriteAttributes(0, values) ||
            storage.DeleteFeature(0) || storage.SetCoordinateSystem(kWkt))
            return 3;
        // A refused add or delete must not change the records in memory either.
        return storage.GetFeatureCount() == 2 ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Bytes(job_), bytes);
}

TEST_F(CsvStorageTest, coordinates_beyond_the_number_range_are_refused) {
    // 1e999 and -1e400 are beyond a double, whose largest value is about 1.8e308. The first two
    // lines have one such coordinate each, so C alone is left.
    Put(job_, kSurveyHeader + "\r\nA,,1e999,2.0,3.0\r\nB,,1.0,-1e400,3.0\r\nC,,1.0,2.0,3.0\r\n");
    const std::wstring layer = L"\\My Documents\\layer.csv";
    Put(layer, "Name,X,Y,Z\r\na,1e999,2,3\r\nb,1,2,-1e999\r\nc,1,2,3\r\n");
    SurveyStorage survey(job_);
    CsvGisStorage gis(layer);
    // The casts give both elements one type, as the list needs; the loop then checks both through
    // the base class.
    for (CsvStorage* storage : {static_cast<CsvStorage*>(&survey), static_cast<CsvStorage*>(&gis)}) {
        ASSERT_TRUE(storage->Open());
        double extent[4];
        storage->GetExtent(extent);
        // One infinite coordinate taken in would show here as a bound. The extent is that of the
        // single point (1, 2), so the refused lines did not touch it.
        EXPECT_EQ(std::vector<double>(extent, extent + 4), (std::vector<double>{1, 2, 1, 2}));
    }
    EXPECT_EQ(survey.GetFeatureCount(), 1);
    EXPECT_EQ(gis.GetFeatureCount(), 1);
}
