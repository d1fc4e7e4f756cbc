// GDAL and shapelib read the files our storages write: after appends, moves, deletions and added
// fields, ogrinfo gives our count, type, vertices and attributes, shpdump -validate and dbfdump -h
// run clean, and a 2-D line index equals the one ogr2ogr writes for the same lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "app/receiver/position/job_coord_system.h"
#include "app/storage/shape/shape_storage.h"
#include "app/storage/shape/survey_shape_storage.h"
#include "app/storage/shape/tests/peer_readings.h"
#include "app/storage/shape/tests/shape_test_files.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "tests/support/command_output.h"

namespace {

using namespace peer;

class GdalReadsOursTest : public ShapeFilesTest {
protected:
    // Runs a peer command; its standard output, and its exit status in `status`.
    static std::string Run(const std::string& command, int& status) {
        // Error output is merged in, so a failed assertion that prints the text also shows what
        // the command complained about.
        return test_support::CommandOutput(command + " 2>&1", &status);
    }
    // The quotes keep a path with a blank, such as "My Documents", in one shell word.
    std::string Host(const std::wstring& path) const { return "'" + HostPath(path) + "'"; }
    // The geometry lines of ogrinfo -al, one a feature.
    static std::vector<std::string> Geometries(const std::string& output) {
        std::vector<std::string> lines;
        // A geometry line is indented by two blanks and starts with a capital, as in "  POINT ZM
        // (1 2 3 0)". An attribute line such as "  NAME (String) = alpha" can look the same, so
        // lines with " = " are left out.
        for (const std::string& line : Split(output, '\n'))
            if (line.rfind("  ", 0) == 0 && line.size() > 2 && std::isupper(static_cast<unsigned char>(line[2])) &&
                line.find(" = ") == std::string::npos)
                lines.push_back(line.substr(2));
        return lines;
    }
    void ExpectClean(const std::wstring& shp) {
        int status = 0;
        const std::string validate = Run("shpdump -validate " + Host(shp), status);
        EXPECT_EQ(status, 0) << validate;
        for (const std::string& line : Split(validate, '\n')) {
            // The missing first letter lets the search match both "Invalid" and "invalid". A line
            // that mentions invalid objects is accepted only when it starts with a count of 0.
            if (line.find("nvalid") != std::string::npos) {
                EXPECT_EQ(line.rfind("0 object", 0), 0u) << validate;
            }
        }
        const std::string dbf = Run("dbfdump -h " + Host(ReplaceExtensionOf(shp, L".dbf")), status);
        EXPECT_EQ(status, 0) << dbf;
    }
};

TEST_F(GdalReadsOursTest, a_point_layer_after_appends_moves_deletions_and_added_fields) {
    const std::wstring shp = L"\\My Documents\\ours.shp";
    {
        // The inner block ends the life of the storage, so its files are closed before the peer
        // programs read them.
        ShapeStorage storage(shp);
        ASSERT_EQ(storage.Create(kGeometryPoint, 1), 1);
        ASSERT_EQ(storage.AddField(kFieldText, L"NAME", 12, 0), 1);
        ASSERT_EQ(storage.AddField(kFieldNumeric, L"HEIGHT", 10, 3), 1);
        ASSERT_EQ(storage.AddField(kFieldDate, L"DAY", 8, 0), 1);
        ASSERT_EQ(storage.AddField(kFieldLogical, L"OK", 1, 0), 1);
        const wchar_t* names[] = {L"alpha", L"beta", L"gone", L"Caf\u00e9"};
        for (int i = 0; i < 4; ++i) {
            AttributeValues values = {};
            SetAttributeText(values[0], names[i]);
            // Gives -3, 7.25, 17.5 and 27.75, so each row can be recognised by its number after
            // the deletion.
            values[1].number = 10.25 * i - 3;
            // The date is held as day, month, year; the first row is 9 March 2016.
            values[2].date[0] = 9 + i;
            values[2].date[1] = 3;
            values[2].date[2] = 2016;
            values[3].logical = static_cast<unsigned char>(i % 2);
            ASSERT_EQ(storage.AddPoint({500000.5 + i, 5100000.25 + i, 300.5 - i}, values, nullptr), 1);
        }
        // Moves the second point far to the west and north with height 0, so the stored extent has
        // to grow.
        ASSERT_EQ(storage.SetPoint(1, {499000.5, 5200000.75, 0}), 1);
        // Removing a row from the middle turns feature 3 into feature 2, in the shapefile and in
        // its table alike.
        ASSERT_EQ(storage.DeleteFeature(2), 1);
    }
    ExpectClean(shp);
    int status = 0;
    const std::string info = Run("ogrinfo -al -nomd " + Host(shp), status); // text decoded as our ".cpg" says
    ASSERT_EQ(status, 0) << info;
    // Our type-11 records carry the measure (0) behind the height, so GDAL reports measures.
    EXPECT_NE(info.find("Geometry: 3D Measured Point"), std::string::npos) << info;
    EXPECT_NE(info.find("Feature Count: 3"), std::string::npos) << info;
    // The western and northern limits come from the moved point, the eastern one from the last
    // point and the southern one from the first.
    EXPECT_NE(info.find("Extent: (499000.500000, 5100000.250000) - (500003.500000, 5200000.750000)"), std::string::npos)
        << info;
    EXPECT_EQ(Geometries(info),
              (std::vector<std::string>{"POINT ZM (500000.5 5100000.25 300.5 0)", "POINT ZM (499000.5 5200000.75 0 0)",
                                        "POINT ZM (500003.5 5100003.25 297.5 0)"}));
    const auto features = ReadOgrinfoText(info);
    ASSERT_EQ(features.size(), 3u);
    EXPECT_EQ(features.at(0).at(0).second, "alpha");
    // Numbers are stored as text with the decimals of the field, so three places come back even
    // for a whole number.
    EXPECT_EQ(features.at(0).at(1).second, "-3.000");
    EXPECT_EQ(features.at(0).at(2).second, "2016/03/09");
    EXPECT_EQ(features.at(0).at(3).second, "N");
    // This was the fourth point. The accented letter arrives as its two UTF-8 bytes, which shows
    // that GDAL decoded the table in the right code page.
    EXPECT_EQ(features.at(2).at(0).second, "Caf\xc3\xa9");
    // 10.25 * 3 - 3, the value given to the fourth point.
    EXPECT_EQ(features.at(2).at(1).second, "27.750");
    EXPECT_EQ(features.at(2).at(3).second, "Y");
}

TEST_F(GdalReadsOursTest, line_and_area_layers_and_a_survey_job) {
    const std::wstring lines = L"\\My Documents\\lines.shp";
    {
        ShapeStorage storage(lines);
        ASSERT_EQ(storage.Create(kGeometryLine, 0), 1);
        ASSERT_EQ(storage.AddField(kFieldNumeric, L"N", 4, 0), 1);
        // Lines of different lengths give index entries of different sizes, so a mixed-up order
        // would show. Each starts at y = n, which identifies it in the output.
        for (int n : {2, 5, 3}) {
            std::unique_ptr<Line> line = storage.NewLine();
            for (int i = 0; i < n; ++i)
                line->AddPoint({i * 1.5, n + i * 0.25, 0});
            AttributeValues values = {};
            values[0].number = n;
            ASSERT_EQ(storage.AddLine(*line, values), 1);
        }
        // Deleting the first line shifts the file offsets of the other two, so their index entries
        // have to be rewritten.
        ASSERT_EQ(storage.DeleteFeature(0), 1);
    }
    ExpectClean(lines);
    int status = 0;
    std::string info = Run("ogrinfo -al -nomd " + Host(lines), status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Feature Count: 2"), std::string::npos) << info;
    EXPECT_EQ(Geometries(info), (std::vector<std::string>{"LINESTRING (0 5,1.5 5.25,3.0 5.5,4.5 5.75,6 6)",
                                                          "LINESTRING (0 3,1.5 3.25,3.0 3.5)"}));
    // A numeric field without decimals is expected to appear as an integer type.
    EXPECT_NE(info.find("N (Integer) = 5"), std::string::npos) << info;
    // ogr2ogr writes the same index for the same lines.
    const std::wstring copy = L"\\My Documents\\copy.shp";
    Run("ogr2ogr -f 'ESRI Shapefile' " + Host(copy) + " " + Host(lines), status);
    ASSERT_EQ(status, 0);
    // The first 100 bytes are the file header; only the entries behind it, an offset and a length
    // for each line, are compared.
    EXPECT_EQ(Bytes(L"\\My Documents\\lines.shx").substr(100), Bytes(L"\\My Documents\\copy.shx").substr(100));

    const std::wstring areas = L"\\My Documents\\areas.shp";
    {
        ShapeStorage storage(areas);
        ASSERT_EQ(storage.Create(kGeometryArea, 1), 1);
        ASSERT_EQ(storage.AddField(kFieldText, L"NAME", 8, 0), 1);
        std::unique_ptr<Line> ring = storage.NewLine();
        // The ring runs clockwise, as the shapefile format asks of outer rings, and repeats its
        // first vertex to close.
        for (const MapPoint& p : {MapPoint{0, 0, 1}, MapPoint{0, 10, 2}, MapPoint{10, 10, 3}, MapPoint{0, 0, 1}})
            ring->AddPoint(p);
        // Without attribute values the area is still added, and the table gets its row.
        ASSERT_EQ(storage.AddLine(*ring, nullptr), 1);
    }
    ExpectClean(areas);
    info = Run("ogrinfo -al -nomd " + Host(areas), status);
    EXPECT_EQ(Geometries(info), (std::vector<std::string>{"POLYGON Z ((0 0 1,0 10 2,10 10 3,0 0 1))"})) << info;

    const std::wstring job = L"\\My Documents\\job.shp";
    {
        SurveyShapeStorage storage(job);
        ASSERT_EQ(storage.Create(kGeometryPoint, 1), 1);
        ASSERT_EQ(storage.AddField(kFieldText, L"ID", 8, 0), 1);
        GpsData data;
        data.latitude = 46.05123456;
        data.pdop = 1.4f;
        data.status = 5;
        ASSERT_EQ(storage.AddPoint({1, 2, 3}, nullptr, &data), 1);
        // A point without GPS data takes a blank row, which keeps the row numbers equal to the
        // feature numbers.
        ASSERT_EQ(storage.AddPoint({4, 5, 6}, nullptr, nullptr), 1);
        // The deletion has to remove the first GPS row too. The blank row becomes row 0, and the
        // next append must land behind it as row 1.
        ASSERT_EQ(storage.DeleteFeature(0), 1);
        ASSERT_EQ(storage.AddPoint({7, 8, 9}, nullptr, &data), 1);
    }
    ExpectClean(job);
    // The GPS table is an ordinary dBASE file under another extension, so it is copied to a ".dbf"
    // name the peer tools recognise. The name "job.dbf" is already taken by the attributes of the
    // job.
    std::filesystem::copy_file(HostPath(L"\\My Documents\\job.gps"), HostPath(L"\\My Documents\\gps.dbf"));
    const std::string gps = Run("dbfdump -h " + Host(L"\\My Documents\\gps.dbf"), status);
    EXPECT_EQ(status, 0) << gps;
    EXPECT_NE(gps.find("Bearing"), std::string::npos) << gps;
    info = Run("ogrinfo -al -nomd " + Host(L"\\My Documents\\gps.dbf"), status);
    // Three rows were appended and one deleted. Of the two left, one holds the latitude and the
    // other is blank, which GDAL reports as null.
    EXPECT_NE(info.find("Feature Count: 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Latitude (Real) = 46.05123456"), std::string::npos) << info;
    EXPECT_NE(info.find("Latitude (Real) = (null)"), std::string::npos) << info;
}

// Serves both sides of the comparison: it is stored with the layer for GDAL and given to our own
// engine.
const std::wstring kUtm33 =
    L"PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
    L"298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    L"PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
    L"PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";

TEST_F(GdalReadsOursTest, gdal_reprojects_our_utm_layer_where_our_engine_does) {
    KRAVStartLibrary(root_.c_str(), files::kProgramFile);
    const std::wstring shp = L"\\My Documents\\utm.shp";
    // Two points lie west of the central meridian, whose easting is 500000, and one lies east of
    // it; the northings span more than two million metres.
    const MapPoint points[] = {
        {461739.841328, 5099858.908972, 0}, {243900.35203, 4432069.056899, 0}, {623584.871684, 6709209.562535, 0}};
    {
        ShapeStorage storage(shp);
        ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
        // The ogr2ogr command names only the target system, so the source system has to come from
        // what is stored here.
        ASSERT_EQ(storage.SetCoordinateSystem(kUtm33), 1);
        for (const MapPoint& p : points)
            ASSERT_EQ(storage.AddPoint(p, nullptr, nullptr), 1);
    }
    int status = 0;
    // AS_XY writes x and y as the first two columns, so longitude comes before latitude. The
    // output goes to /vsistdout/ and needs no file.
    const std::string csv = Run("ogr2ogr -f CSV /vsistdout/ -t_srs EPSG:4326 -lco GEOMETRY=AS_XY " + Host(shp), status);
    ASSERT_EQ(status, 0) << csv;
    const std::vector<std::string> rows = Split(csv, '\n');
    // One heading row and three points.
    ASSERT_GE(rows.size(), 4u) << csv;
    JobCoordSystem job;
    ASSERT_TRUE(job.SetWkt(kUtm33, false));
    for (size_t i = 0; i < 3; ++i) {
        // The heading is row 0, so point i is found in row i + 1.
        const std::vector<std::string> xy = Split(rows[i + 1], ',');
        ASSERT_GE(xy.size(), 2u);
        double latitude, longitude, height;
        ASSERT_TRUE(job.ToWgs84(points[i].x, points[i].y, 0, latitude, longitude, height));
        // 1e-8 of a degree is about a millimetre on the ground.
        EXPECT_NEAR(text::StrToD(xy[0].c_str()), longitude, 1e-8) << i;
        EXPECT_NEAR(text::StrToD(xy[1].c_str()), latitude, 1e-8) << i;
    }
}

} // namespace
