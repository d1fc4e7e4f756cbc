/*
 * Checks a survey job's CSV file through its whole life: created by Save, filled through its one
 * layer, then reopened by a second job. The tests compare raw bytes on the host as well as what
 * the job reports, so the layout of the file is fixed here too. Line one holds the coordinate
 * system and line two the column header, both ended by CRLF.
 */
#include <gtest/gtest.h>

#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/csv/survey_layer.h"

#include <fstream>
#include <sstream>

namespace {

const std::wstring kWkt = L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                          L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]";

class SurveyJobTest : public DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        files::CreateFolders(L"\\My Documents");
    }
    std::string Bytes(const std::wstring& path) const {
        // Binary mode keeps the CRLF pairs that the tests search for; a missing file gives an
        // empty string.
        std::ifstream in(HostPath(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const std::wstring path_ = L"\\My Documents\\Job 1.csv";
};

TEST_F(SurveyJobTest, save_creates_the_file_once_and_open_takes_its_line_one) {
    {
        // The inner block destroys this job before the second one opens the same file.
        SurveyJob job;
        // The qualified call runs the base version, since SurveyJob's own returns false while
        // there is no layer.
        job.Map::SetCoordinateSystem(kWkt);
        ASSERT_TRUE(job.Save(path_));
        const std::string first = Bytes(path_);
        // The text is plain ASCII, so narrowing it character by character loses nothing.
        EXPECT_EQ(first.substr(0, first.find("\r\n")), std::string(kWkt.begin(), kWkt.end()));
        // Skips the two CRLF bytes; "Id,Description,X" is 16 characters long.
        EXPECT_EQ(first.substr(first.find("\r\n") + 2, 16), "Id,Description,X");
        // Once saved, a job refuses both the same path and a new one, and leaves the bytes as they
        // were.
        EXPECT_FALSE(job.Save(path_));
        EXPECT_FALSE(job.Save(L"\\My Documents\\other.csv"));
        EXPECT_FALSE(files::FileExists(L"\\My Documents\\other.csv"));
        EXPECT_EQ(Bytes(path_), first);

        ASSERT_EQ(job.GetVectorLayerCount(), 1);
        auto* layer = dynamic_cast<SurveyLayer*>(job.GetVectorLayer(0));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetName(), L"Job 1");
        // Field 0 is Id, the first column.
        EXPECT_EQ(layer->labelField, 0);
        EXPECT_FALSE(layer->SetCoordinateSystem(L"GEOGCS[\"x\"]"));
        AttributeValues values{};
        SetAttributeText(values[0], L"0001");
        ASSERT_TRUE(layer->GetStorage()->AddPoint({14.5, 46.0, 300}, values, nullptr));
    }
    SurveyJob job;
    ASSERT_TRUE(job.Open(path_));
    EXPECT_EQ(std::wstring(job.GetCoordinateSystem()), kWkt + L"\n"); // line 1 as read
    ASSERT_EQ(job.GetVectorLayerCount(), 1);
    EXPECT_EQ(job.GetVectorLayer(0)->GetCoordinateSystem(), kWkt + L"\n");
    auto* layer = dynamic_cast<VectorLayer*>(job.GetVectorLayer(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetStorage()->GetFeatureCount(), 1);
}

TEST_F(SurveyJobTest, open_of_a_file_without_the_survey_columns_leaves_no_layer) {
    // The temporary stream closes at the end of the statement, so the text is on disk before Open.
    std::ofstream(HostPath(path_), std::ios::binary) << "Id,Description,X,Y,Z\r\nP1,,1,2,3\r\n";
    SurveyJob job;
    EXPECT_FALSE(job.Open(path_));
    EXPECT_EQ(job.GetLayerCount(), 0);
    EXPECT_FALSE(job.Open(L"\\My Documents\\missing.csv"));
}

TEST_F(SurveyJobTest, coordinate_system_goes_to_line_one_through_the_one_layer) {
    SurveyJob job;
    EXPECT_FALSE(job.SetCoordinateSystem(kWkt)); // no layer yet: kept in the map only
    EXPECT_EQ(std::wstring(job.GetCoordinateSystem()), kWkt);
    ASSERT_TRUE(job.Save(path_));
    const std::wstring other = L"GEOGCS[\"Other\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.25]],PRIMEM[\"G\",0],"
                               L"UNIT[\"Degree\",0.0174532925199433]]";
    ASSERT_TRUE(job.SetCoordinateSystem(other));
    const std::string bytes = Bytes(path_);
    // The new text is shorter than the old, so a leftover tail would show up before the CRLF.
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), std::string(other.begin(), other.end()));
}

} // namespace
