// The Calibration command with the localisation sheet scripted: the recomputed points against
// cs2cs (make_calibration_data.sh), points without GPS data unchanged, the jobs whose rewrite is
// skipped, and a work job that cannot be written.
#include <gtest/gtest.h>

#include "app/coordsys/calibration_sheet.h"
#include "app/frame/job_replace.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/simulated_program_fixture.h"
#include "app/frame/tests/logging_fixture.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/gps_data.h"
#include "app/storage/shape/survey_shape_file.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/file_find.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"

#include <fstream>

namespace {

// Runs the calibration of a job from UTM 33N to UTM 34N, with a hook playing the user of the
// sheet. MakeSurveyJob writes a small CSV job and hands it to the document; GiveResult puts this
// system into the sheet and accepts it. The tests then look at the document's job map and system
// and at the files in My Documents. They cover a full rewrite, a refused line job, a cancelled
// sheet, a map job without rewrite, and a rewrite that fails.
const std::wstring kUtm34 = [] {
    std::wstring wkt = frame_testing::kUtm33;
    // The replaced texts are 3 and 21 characters long. UTM zones are 6 degrees wide, so the
    // central meridian moves from 15 to 21 along with the zone number. A text that is not found
    // makes replace throw.
    wkt.replace(wkt.find(L"33N"), 3, L"34N");
    wkt.replace(wkt.find(L"\"central_meridian\",15"), 21, L"\"central_meridian\",21");
    return wkt;
}();

struct StoredPoint {
    double lat, lon, h; // WGS 84 of the GPS data
    double e, n, z;     // expected in UTM 34N
};

// The order of the rows matters: MakeSurveyJob stores the points in this order and the test
// compares them by index. A missing table gives an empty vector, which the recompute test catches
// by asking for four rows.
std::vector<StoredPoint> ExpectedPoints() {
    std::ifstream table(std::string(VELTRA_SOURCE_ROOT) + "/app/frame/tests/data/calibration_utm34.txt");
    std::vector<StoredPoint> points;
    StoredPoint p{};
    while (table >> p.lat >> p.lon >> p.h >> p.e >> p.n >> p.z)
        points.push_back(p);
    return points;
}

// Ends the sheet with OK and `wkt` as its result: from a correction page in manual entry, whose
// identity values leave a result alone (leaving the points page would fit again).
void GiveResult(CCalibrationSheet& sheet, const std::wstring& wkt) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    // Has to follow the page change, which could otherwise replace the value with a new fit.
    sheet.resultWkt = wkt;
    sheet.PressButton(ui::IdOk);
}

// Gives each test a document without a job. The tests that need the CSV job call MakeSurveyJob
// themselves, as the others set up a different one.
class Calibration : public frame_testing::ProgramRoot {
protected:
    void SetUp() override {
        ProgramRoot::SetUp();
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        FirstNewDocument = 0;
        doc_ = std::make_unique<CKVBDoc>();
    }
    // The document goes before the root that holds its files.
    void TearDown() override {
        doc_.reset();
        FirstNewDocument = 1;
        ProgramRoot::TearDown();
    }
    // A CSV job in UTM 33N: the table's points with their GPS data (grid coordinates of nowhere in
    // particular), then one point without GPS data.
    void MakeSurveyJob() {
        ASSERT_TRUE(doc_->CoordSystem().SetWkt(frame_testing::kUtm33, false));
        auto job = std::make_unique<SurveyJob>();
        job->SetCoordinateSystem(doc_->CoordSystem().GetWkt());
        // The job is saved before points are added, so the storage already has its file; no second
        // Save follows, and the tests read that file directly.
        ASSERT_EQ(job->Save(path_), 1);
        VectorStorage* storage = static_cast<VectorLayer*>(job->GetVectorLayer(0))->GetStorage();
        int k = 0;
        for (const StoredPoint& p : ExpectedPoints()) {
            AttributeValues values{};
            SetAttributeText(values[0], std::to_wstring(++k));
            GpsData gps;
            gps.status = 5;
            gps.latitude = p.lat;
            gps.longitude = p.lon;
            gps.altitude = p.h;
            // The first point gets 100, 200, 1 and the fourth 400, 800, 1. These are far from the
            // expected UTM values, so a point that was not recomputed cannot pass.
            ASSERT_EQ(storage->AddPoint({100.0 * k, 200.0 * k, 1}, values, &gps), 1);
        }
        AttributeValues values{};
        SetAttributeText(values[0], L"plain");
        // A null GPS record marks the point that calibration must leave alone. It is added last
        // and so has index 4.
        ASSERT_EQ(storage->AddPoint({123.456, 654.321, 7.5}, values, nullptr), 1);
        doc_->SetJobMap(std::move(job), CKVBDoc::kSurveyJob);
        doc_->SetPathName(path_);
        // Set by hand, because the job is given to the document here and not opened through
        // OnOpenDocument.
        doc_->jobReady = 1;
    }
    std::string JobText() {
        std::string text;
        EXPECT_TRUE(files::ReadAnsiTextFile(path_, text));
        return text;
    }
    const std::wstring path_ = L"\\My Documents\\site.csv";
    CKVBApp app_;
    std::unique_ptr<CKVBDoc> doc_;
};

// Goes through the command routing, while later tests call OnCalibration or ApplyCalibration
// directly. The hook checks what the sheet was given before it answers.
TEST_F(Calibration, recomputes_the_points_with_gps_data_in_the_fitted_system) {
    MakeSurveyJob();
    const std::wstring before = doc_->CoordSystem().GetWkt();
    int sheets = 0;
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        auto* sheet = dynamic_cast<CCalibrationSheet*>(&shown);
        ASSERT_NE(sheet, nullptr);
        ++sheets;
        EXPECT_EQ(sheet->Caption(), L"Calibration");
        EXPECT_EQ(sheet->PointListPath(), L"\\My Documents\\site.cpl");
        EXPECT_EQ(sheet->horizontalPage.jobWkt, before);
        EXPECT_FALSE(sheet->pointsPage.baseWkt.empty());
        EXPECT_NE(sheet->pointsPage.document, nullptr);
        // `ready` is 0 while the sheet is open and must be 1 again after the command.
        EXPECT_EQ(doc_->ready, 0);
        GiveResult(*sheet, kUtm34);
    });
    ui::MessageBoxRecorder boxes;
    ASSERT_TRUE(doc_->RouteCommand(32830));
    EXPECT_EQ(sheets, 1);
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText();
    EXPECT_EQ(doc_->ready, 1);
    EXPECT_EQ(doc_->jobReady, 1);
    EXPECT_EQ(doc_->GetPathName(), path_);

    const std::vector<StoredPoint> expected = ExpectedPoints();
    ASSERT_EQ(expected.size(), 4u);
    // The job map is the rewritten file, opened again.
    ASSERT_EQ(doc_->GetJobMap().GetVectorLayerCount(), 1);
    VectorStorage* storage = static_cast<VectorLayer*>(doc_->GetJobMap().GetVectorLayer(0))->GetStorage();
    // Four points from the table and the plain one: the rewrite drops and adds none.
    ASSERT_EQ(storage->GetFeatureCount(), 5);
    for (size_t i = 0; i < expected.size(); ++i) {
        MapPoint point;
        ASSERT_EQ(storage->GetPoint(static_cast<int>(i), point), 1);
        EXPECT_NEAR(point.x, expected[i].e, 0.001) << i;
        EXPECT_NEAR(point.y, expected[i].n, 0.001) << i;
        EXPECT_NEAR(point.z, expected[i].z, 0.001) << i;
    }
    MapPoint plain;
    ASSERT_EQ(storage->GetPoint(4, plain), 1);
    EXPECT_NEAR(plain.x, 123.456, 1e-9);
    EXPECT_NEAR(plain.y, 654.321, 1e-9);
    EXPECT_NEAR(plain.z, 7.5, 1e-9);
    // The file says the new system; no work file, backup or journal is left, only the
    // calibration point list beside the job.
    EXPECT_NE(JobText().find("34N"), std::string::npos);
    // The two are site.csv and site.cpl, so anything left over from the rewrite would raise the
    // count.
    EXPECT_EQ(files::ListFiles(L"\\My Documents\\*").size(), 2u);
    EXPECT_TRUE(files::FileExists(L"\\My Documents\\site.cpl"));
}

// Calls ApplyCalibration without the sheet, so the refusal itself is tested: it returns false and
// the system must still be the one from before.
TEST_F(Calibration, a_line_shapefile_job_is_refused_and_keeps_its_line_and_system) {
    ASSERT_TRUE(doc_->CoordSystem().SetWkt(frame_testing::kUtm33, false));
    const std::wstring path = L"\\My Documents\\hedges.shp";
    auto job = std::make_unique<SurveyShapeFile>(kGeometryLine);
    job->SetCoordinateSystem(doc_->CoordSystem().GetWkt());
    ASSERT_EQ(job->Save(path), 1);
    auto* layer = static_cast<VectorLayer*>(job->GetVectorLayer(0));
    std::unique_ptr<Line> line = layer->NewLine();
    ASSERT_NE(line, nullptr);
    for (int k = 0; k < 3; ++k)
        line->AddPoint({500000.0 + k, 6000000.0 + 2 * k, 10});
    AttributeValues values{};
    ASSERT_EQ(layer->GetStorage()->AddLine(*line, values), 1);
    doc_->SetJobMap(std::move(job), CKVBDoc::kSurveyShapeJob);
    doc_->SetPathName(path);
    const std::wstring before = doc_->CoordSystem().GetWkt();
    EXPECT_FALSE(doc_->ApplyCalibration(before, kUtm34));
    EXPECT_EQ(doc_->CoordSystem().GetWkt(), before);
    VectorStorage* storage = static_cast<VectorLayer*>(doc_->GetJobMap().GetVectorLayer(0))->GetStorage();
    ASSERT_EQ(storage->GetFeatureCount(), 1);
    EXPECT_EQ(storage->GetGeometryType(), kGeometryLine);
    // `layer` was taken before the job went to the document. Using it here relies on the refused
    // calibration keeping the same job map and not opening a new one.
    std::unique_ptr<Line> stored = layer->NewLine();
    ASSERT_EQ(storage->GetLine(0, *stored), 1);
    EXPECT_EQ(stored->GetPointCount(), 3);
}

// Two hooks are alive in the second half; the newer one answers, so the sheet is accepted there
// although the cancelling hook still exists.
TEST_F(Calibration, a_cancelled_sheet_and_a_job_without_gps_data_keep_their_points) {
    MakeSurveyJob();
    const std::string before = JobText();
    ui::ScopedModalHook cancel([](ui::Dialog& shown) { shown.PressButton(ui::IdCancel); });
    doc_->OnCalibration();
    EXPECT_EQ(JobText(), before);
    EXPECT_EQ(doc_->ready, 1);

    // A map job: no rewrite, the job map takes the fitted system and is saved.
    auto map = std::make_unique<MapFile>();
    doc_->SetJobMap(std::move(map), CKVBDoc::kMapJob);
    doc_->SetPathName(L"\\My Documents\\plan.map");
    ui::ScopedModalHook fit([](ui::Dialog& shown) { GiveResult(static_cast<CCalibrationSheet&>(shown), kUtm34); });
    doc_->OnCalibration();
    EXPECT_NE(std::wstring(doc_->GetJobMap().GetCoordinateSystem()).find(L"34N"), std::wstring::npos);
    // This file did not exist before the command, so finding it shows that the calibration saved
    // the map job.
    EXPECT_TRUE(files::FileExists(L"\\My Documents\\plan.map"));
    EXPECT_EQ(JobText(), before) << "another job's file is not touched";
}

TEST_F(Calibration, a_failed_work_job_leaves_the_job_and_its_system_as_they_were) {
    MakeSurveyJob();
    const std::string before = JobText();
    const std::wstring system = doc_->CoordSystem().GetWkt();
    // The work job's name is taken by a folder: it cannot be written.
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\site_TEMP.csv"));
    // The static_cast relies on the calibration sheet being the only form shown; the error message
    // goes to the recorder instead.
    ui::ScopedModalHook fit([](ui::Dialog& shown) { GiveResult(static_cast<CCalibrationSheet&>(shown), kUtm34); });
    ui::MessageBoxRecorder boxes;
    doc_->OnCalibration();
    EXPECT_EQ(boxes.LastText(), L"Cannot save data.");
    EXPECT_EQ(JobText(), before);
    EXPECT_EQ(doc_->CoordSystem().GetWkt(), system);
    // The failure comes before the replace begins, so no journal may exist that a later open would
    // act on.
    EXPECT_FALSE(files::FileExists(job_replace::JournalPath(path_)));
}

} // namespace
