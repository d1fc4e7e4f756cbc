/*
 * Saves a survey job, checks the files it leaves on disk and opens it again through a new map
 * object. The point job is followed from the coordinate system and one GPS point to the shapefile,
 * the two tables and the two projection texts, then back. The line job serves to rewrite the .wkt
 * file by hand and see what Open makes of it. Each map that reads is new, so what it reports comes
 * from the files.
 */
#include <gtest/gtest.h>

#include "app/storage/shape/survey_shape_file.h"
#include "app/storage/shape/tests/shape_test_files.h"
#include "platform/files/file_modes.h"

namespace {

// Holds no line break itself, so one found in a saved file was added by Save.
const std::wstring kUtm = L"PROJCS[\"UTM 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
                          L"298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
                          L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
                          L"PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
                          L"PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";

class SurveyShapeFileTest : public ShapeFilesTest {
protected:
    const std::wstring job_ = L"\\My Documents\\job.shp";
};

TEST_F(SurveyShapeFileTest, a_new_point_job_writes_all_its_files_and_opens_again) {
    {
        SurveyShapeFile map(kGeometryPoint);
        // Set before Save, which writes it to both the .prj and the .wkt file.
        map.SetCoordinateSystem(kUtm);
        ASSERT_EQ(map.Save(job_), 1);
        ASSERT_EQ(map.GetVectorLayerCount(), 1);
        // The cast is unchecked and relies on the layer count asserted just above.
        VectorStorage* storage = static_cast<VectorLayer*>(map.GetVectorLayer(0))->GetStorage();
        EXPECT_EQ(storage->GetGeometryType(), kGeometryPoint);
        EXPECT_EQ(storage->HasZ(), 1);
        GpsData data;
        data.latitude = 46.5;
        ASSERT_EQ(storage->AddPoint({500100, 5100200, 300}, nullptr, &data), 1);
        // Saving the job again must not make its files anew.
        ASSERT_EQ(map.Save(job_), 1);
        EXPECT_EQ(storage->GetFeatureCount(), 1);
    }
    // Byte 32 of the header holds the shape type; 11 is a point with z, in line with HasZ above.
    EXPECT_EQ(LE(Bytes(job_), 32), 11u);
    EXPECT_EQ(Bytes(L"\\My Documents\\job.dbf").size(), 33u + 1 + 1); // no fields, one row
    // As in the table above, a header, one row and an end mark: 801, 142 and 1 bytes.
    EXPECT_EQ(Bytes(L"\\My Documents\\job.gps").size(), 801u + 142 + 1);
    std::string prj;
    ASSERT_TRUE(files::ReadAnsiTextFile(L"\\My Documents\\job.prj", prj));
    EXPECT_EQ(prj.rfind("PROJCS[", 0), 0u);
    EXPECT_EQ(prj.find('\n'), std::string::npos);
    std::wstring wkt;
    ASSERT_TRUE(files::ReadAnsiTextFile(L"\\My Documents\\job.wkt", wkt));
    EXPECT_EQ(wkt, kUtm + L"\n");

    SurveyShapeFile map(0);
    ASSERT_EQ(map.Open(job_), 1);
    EXPECT_EQ(std::wstring(map.GetCoordinateSystem()), kUtm);
    VectorStorage* storage = static_cast<VectorLayer*>(map.GetVectorLayer(0))->GetStorage();
    GpsData data;
    AttributeValues values;
    ASSERT_EQ(storage->ReadAttributes(0, values, &data), 1);
    EXPECT_EQ(data.latitude, 46.5);
}

TEST_F(SurveyShapeFileTest, wkt_file_loses_only_a_line_break) {
    {
        SurveyShapeFile map(kGeometryLine);
        ASSERT_EQ(map.Save(job_), 1);
    }
    // Unlike a point job, a line job gets no GPS table.
    EXPECT_FALSE(Exists(L"\\My Documents\\job.gps"));
    // A line break of two characters goes completely, text without one loses nothing from its end,
    // and an empty file gives an empty system.
    const struct {
        std::string file;
        std::wstring wkt;
    } cases[] = {{"GEOGCS[\"a\"]\r\n", L"GEOGCS[\"a\"]"}, {"GEOGCS[\"a\"]", L"GEOGCS[\"a\"]"}, {"", L""}};
    for (const auto& c : cases) {
        files::WriteBinaryFile(L"\\My Documents\\job.wkt", c.file);
        SurveyShapeFile map(0);
        ASSERT_EQ(map.Open(job_), 1);
        EXPECT_EQ(std::wstring(map.GetCoordinateSystem()), c.wkt);
    }
    // Only the shapefile goes; its companions stay, so they alone must not be enough to open the
    // job or leave a layer behind.
    files::DeleteFile(L"\\My Documents\\job.shp");
    SurveyShapeFile missing(0);
    EXPECT_EQ(missing.Open(job_), 0);
    EXPECT_EQ(missing.GetVectorLayerCount(), 0);
}

} // namespace
