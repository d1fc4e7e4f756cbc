/*
 * Checks how CKVBDoc takes on a job: choosing a map class from the path, creating and opening
 * jobs, refusing bad ones, recovering logged lines and settling the coordinate system. The tests
 * put real files under the fixture's root, drive the document through the same handlers the
 * commands use, then inspect the document and what is on disk. Dialogs are modal, so a hook or
 * message recorder has to be in scope before the call that shows them. Program-wide state such as
 * FirstNewDocument and the application object sits beside the document, so the fixture sets it up
 * and puts it back around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/coordsys/coordinate_system_dlg.h"
#include "app/forms/save_job_dialog.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/frame/tests/save_dialog_answer.h"
#include "app/map/tests/fake_layer.h"
#include "app/storage/axf/axf_map.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/shape/survey_shape_file.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"

namespace {

// Google Test builds app_ together with the fixture object, before SetUp, and destroys it after
// TearDown. Documents are locals of the test bodies, so they are gone before TearDown and never
// outlive the application object.
class JobDocumentTest : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        // This is a global that outlives the test. With 0, OnNewDocument goes through the job
        // dialog that the hooks below answer; TearDown sets it back to 1 so that later tests do
        // not inherit the value.
        FirstNewDocument = 0;
    }
    void TearDown() override {
        FirstNewDocument = 1;
        FreshProgramRoot::TearDown();
    }
    // A new survey job at `path` through the job dialog and the coordinate-system form.
    bool NewJob(CKVBDoc& doc, const std::wstring& path) {
        // One hook serves both dialogs of a single OnNewDocument call, telling them apart by type.
        // It is scoped to this function, so a dialog shown later in the test needs a hook of its
        // own.
        ui::ScopedModalHook forms([&](ui::Dialog& shown) {
            if (dynamic_cast<CSaveJobDialog*>(&shown) != nullptr) {
                EXPECT_EQ(shown.GetText(), L"New");
                frame_testing::AnswerSaveDialog(shown, path);
                return;
            }
            // EXPECT rather than ASSERT: an unexpected form marks the test failed but still gets
            // its OK pressed, instead of being left unanswered.
            EXPECT_NE(dynamic_cast<CCoordinateSystemDlg*>(&shown), nullptr);
            shown.PressButton(ui::IdOk);
        });
        return doc.OnNewDocument();
    }
    // Relies on the job being open with a vector layer at index 0, since the static_cast checks
    // nothing. Only x varies between calls; y and z are fixed, and the null last argument means
    // the point has no GPS data. A result of 1 means the point was stored.
    static int AddPoint(CKVBDoc& doc, const wchar_t* name, const wchar_t* description, double x) {
        AttributeValues values{};
        SetAttributeText(values[0], name);
        SetAttributeText(values[1], description);
        auto* layer = static_cast<VectorLayer*>(doc.GetJobMap().GetVectorLayer(0));
        return layer->GetStorage()->AddPoint({x, 200, 3}, values, nullptr);
    }
    CKVBApp app_;
};

TEST(JobFactory, extension_picks_the_map_class_and_the_kind) {
    struct Case {
        std::wstring path;
        const char* map; // "survey", "mapfile", "shape", "dxf", "axf" or null
        int kind;
    };
    // The extension has to match whole and regardless of case: a.CsV is a survey job, a.csv1 is
    // nothing. A bare ".csv" has no stem and is nothing either. Paths without a map class still
    // report kMapJob, the same as a real .map file, so the kind alone does not tell whether a path
    // can be opened.
    const Case cases[] = {
        {L"\\My Documents\\a.csv", "survey", CKVBDoc::kSurveyJob},
        {L"\\My Documents\\a.CsV", "survey", CKVBDoc::kSurveyJob},
        {L"\\My Documents\\a.map", "mapfile", CKVBDoc::kMapJob},
        {L"\\My Documents\\a.csv1", nullptr, CKVBDoc::kMapJob},
        {L".csv", nullptr, CKVBDoc::kMapJob},
        {L"\\My Documents\\noext", nullptr, CKVBDoc::kMapJob},
        {L"\\My Documents\\a.shp", "shape", CKVBDoc::kSurveyShapeJob},
        {L"\\My Documents\\a.dxf", "dxf", CKVBDoc::kDxfJob},
        {L"\\My Documents\\a.AXF", "axf", CKVBDoc::kAxfJob},
    };
    for (const Case& c : cases) {
        const std::string label(c.path.begin(), c.path.end());
        std::unique_ptr<Map> map = CKVBDoc::CreateJobMap(c.path, 0);
        // The null case has to come first, because the branches after it build a std::string from
        // c.map, which is undefined for a null pointer.
        if (c.map == nullptr)
            EXPECT_EQ(map, nullptr) << label;
        else if (std::string(c.map) == "dxf")
            EXPECT_NE(dynamic_cast<DxfMap*>(map.get()), nullptr) << label;
        else if (std::string(c.map) == "axf")
            EXPECT_NE(dynamic_cast<SqlCompact::Map*>(map.get()), nullptr) << label;
        else if (std::string(c.map) == "survey")
            EXPECT_NE(dynamic_cast<SurveyJob*>(map.get()), nullptr) << label;
        else if (std::string(c.map) == "shape")
            EXPECT_NE(dynamic_cast<SurveyShapeFile*>(map.get()), nullptr) << label;
        else
            EXPECT_NE(dynamic_cast<MapFile*>(map.get()), nullptr) << label;
        EXPECT_EQ(CKVBDoc::JobKindFromPath(c.path), c.kind) << label;
    }
}

TEST_F(JobDocumentTest, new_job_is_logged_into_and_reopens_with_the_next_point_name) {
    const std::wstring path = L"\\My Documents\\site.csv";
    // A calibration point list with the new job's stem, as an earlier site.csv would leave it.
    // Creating the job has to delete it, or the new job would pick up points that belong to
    // another.
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\site.cpl", std::string("stale")));
    {
        CKVBDoc doc;
        ASSERT_TRUE(NewJob(doc, path));
        EXPECT_EQ(doc.jobReady, 1);
        EXPECT_EQ(doc.ready, 1);
        EXPECT_EQ(doc.GetPathName(), path);
        EXPECT_EQ(doc.GetJobKind(), CKVBDoc::kSurveyJob);
        EXPECT_FALSE(files::FileExists(L"\\My Documents\\site.cpl"));
        ASSERT_EQ(doc.GetJobMap().GetVectorLayerCount(), 1);
        ASSERT_EQ(AddPoint(doc, L"0098", L"fence", 100.5), 1);
        ASSERT_EQ(AddPoint(doc, L"0099", L"gate", 101.5), 1);
        // Each point is in the file at once.
        std::string text;
        ASSERT_TRUE(files::ReadAnsiTextFile(path, text));
        EXPECT_NE(text.find("0099,gate,101.500"), std::string::npos) << text;
    }
    // The first document is destroyed at the end of its block, so what this one knows comes from
    // the files and the profile, not from shared memory.
    CKVBDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    EXPECT_EQ(reopened.jobReady, 1);
    // The next name counts on from the last stored one and keeps its four digits: 0099 gives 0100.
    // The description "gate" is not carried over.
    EXPECT_EQ(std::wstring(reopened.CurrentValues()[0].text), L"0100");
    EXPECT_EQ(std::wstring(reopened.CurrentValues()[1].text), L"");
    EXPECT_EQ(app_.Profile().GetString(L"File", L"Recent"), path);
}

TEST_F(JobDocumentTest, new_job_takes_the_system_chosen_in_the_coordinate_system_dialog) {
    // One delivered system: the UTM zone of the WGS 84 datum around 3 degrees east.
    const std::string utm =
        "COMPD_CS[\"UTM/WGS 84/UTM zone 31N\",PROJCS[\"\",GEOGCS[\"\",DATUM[\"WGS 84\",SPHEROID[\"WGS 84\",6378137,"
        "298.257223563] ,TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Radians\",1],AXIS[\"Long\",East],"
        "AXIS[\"Lat\",North]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER["
        "\"central_meridian\",3],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER["
        "\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",East],AXIS[\"North\",North]],VERT_CS[\"\",VERT_DATUM["
        "\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Ellips height\",Up]]];\n";
    ASSERT_TRUE(files::CreateFolders(L"\\Program Files\\Veltra Field"));
    // Has to be written before the coordinate-system form opens, since that form is expected to
    // offer a group for this system.
    ASSERT_TRUE(files::WriteBinaryFile(L"\\Program Files\\Veltra Field\\Predefined.csl", utm));
    CKVBDoc doc;
    ui::ScopedModalHook forms([](ui::Dialog& shown) {
        if (frame_testing::AnswerSaveDialog(shown, L"\\My Documents\\utm.csv"))
            return;
        // Reached just for the second dialog, as AnswerSaveDialog returns false for a form that is
        // not the job dialog. The group picked, "UTM", is the part of the system's name before its
        // first slash. A failing ASSERT here leaves the lambda only, so OnNewDocument still runs
        // on.
        auto* group = shown.ItemAs<ui::ComboBox>(1000);
        ASSERT_NE(group, nullptr);
        group->PickByUser(group->FindStringExact(-1, L"UTM"));
        shown.PressButton(ui::IdOk);
    });
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.CoordSystem().GetWkt().find(L"COMPD_CS[\"UTM/WGS 84/UTM zone 31N\""), 0u);
    EXPECT_FALSE(doc.CoordSystem().IsGeographic());
    double x = 0, y = 0, z = 0;
    // Arguments are latitude, then longitude, in degrees. Longitude 3 is the zone's central
    // meridian, so the distance from it is 0 and the easting is exactly the false easting, 500000.
    // Swapped arguments would land roughly 333 km west and fail the check.
    ASSERT_TRUE(doc.CoordSystem().FromWgs84(0.0, 3.0, 0.0, x, y, z));
    EXPECT_NEAR(x, 500000.0, 1e-6);
    // The document and its job map each hold the system; they must agree, because the map's copy
    // is the one belonging to the job.
    EXPECT_EQ(std::wstring(doc.GetJobMap().GetCoordinateSystem()), doc.CoordSystem().GetWkt());
}

TEST_F(JobDocumentTest, cancelled_new_keeps_the_job_and_a_refused_one_leaves_an_empty_map) {
    CKVBDoc doc;
    {
        // An empty path stands for cancelling. The EXPECT_TRUE also proves that no further dialog
        // follows, since the coordinate-system form would make AnswerSaveDialog return false.
        // Cancelling still counts as success for OnNewDocument.
        ui::ScopedModalHook cancel([](ui::Dialog& shown) { EXPECT_TRUE(frame_testing::AnswerSaveDialog(shown, L"")); });
        EXPECT_TRUE(doc.OnNewDocument());
        EXPECT_EQ(doc.ready, 1);
    }
    // A job whose file cannot be written is refused with a message: here a folder holds its name,
    // which the dialog's replace question lets through.
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\held.csv"));
    ui::MessageBoxRecorder boxes;
    ui::ScopedModalHook forms([](ui::Dialog& shown) {
        if (!frame_testing::AnswerSaveDialog(shown, L"\\My Documents\\held.csv"))
            shown.PressButton(ui::IdOk);
    });
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_EQ(boxes.LastText(), L"Cannot open file \\My Documents\\held.csv");
    // The two flags differ here: jobReady falls to 0 because no job is loaded, while ready stays 1
    // because the document still has a usable, empty map.
    EXPECT_EQ(doc.jobReady, 0);
    EXPECT_EQ(doc.ready, 1);
    EXPECT_NE(dynamic_cast<MapFile*>(&doc.GetJobMap()), nullptr);
    EXPECT_EQ(doc.GetJobMap().GetLayerCount(), 0);
}

TEST_F(JobDocumentTest, unopenable_jobs_say_so_and_leave_an_empty_map) {
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\notes.txt", std::string("x")));
    // Has a job's extension, so it gets as far as being read, but its header lacks the X, Y and Z
    // columns.
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\broken.csv", std::string("Id,Description\n1,a\n")));
    for (const wchar_t* path : {L"\\My Documents\\notes.txt", L"\\My Documents\\broken.csv"}) {
        ui::MessageBoxRecorder boxes;
        CKVBDoc doc;
        // Opening returns true even when the job is refused. Callers have to look at jobReady to
        // learn whether a job was loaded.
        EXPECT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(boxes.LastText(), L"Cannot open file " + std::wstring(path));
        EXPECT_EQ(doc.jobReady, 0);
        EXPECT_EQ(doc.GetJobMap().GetLayerCount(), 0);
        EXPECT_EQ(doc.ready, 1);
    }
}

TEST_F(JobDocumentTest, recovery_stores_both_slots_closes_areas_and_keeps_unstored_files) {
    const std::wstring layerPath = L"\\My Documents\\parcels.shp";
    // Slot 0 logs under the layer's own path and slot 1 under the path with ".1"; SaveRecoveryLog
    // adds ".log" to each. The third vertex has y 4 for slot 0 and 9 for slot 1, which lets the
    // checks below tell the lines apart.
    for (const std::wstring& name : {layerPath, layerPath + L".1"}) {
        MemoryLine line;
        line.AddPoint({1, 1, 0});
        line.AddPoint({5, 1, 0});
        line.AddPoint({5, name == layerPath ? 4.0 : 9.0, 0});
        ASSERT_EQ(line.SaveRecoveryLog(name), 1);
    }
    MapFile map;
    auto* layer = new FakeLayer(layerPath);
    layer->storage.kind = kGeometryArea;
    layer->storage.acceptLines = false;
    map.AddLayer(layer);
    CKVBDoc::RecoverLoggedFeatures(map);
    EXPECT_TRUE(files::FileExists(layerPath + L".log")); // the store failed: the file stays
    layer->storage.acceptLines = true;
    // The second pass works from the files the failed one left behind, so it also proves they were
    // still complete. Each area comes back with 3 + 1 = 4 vertices.
    CKVBDoc::RecoverLoggedFeatures(map);
    ASSERT_EQ(layer->storage.lines.size(), 2u);
    EXPECT_EQ(layer->storage.lines[0].size(), 4u); // the first point again at the end
    EXPECT_EQ(layer->storage.lines[0][2].y, 4.0);  // slot 0 first
    EXPECT_EQ(layer->storage.lines[1][2].y, 9.0);
    EXPECT_EQ(layer->storage.lines[1][3].x, 1.0);
    EXPECT_FALSE(files::FileExists(layerPath + L".log"));
    EXPECT_FALSE(files::FileExists(layerPath + L".1.log"));
}

TEST_F(JobDocumentTest, a_new_or_opened_job_starts_from_its_own_values_and_without_the_last_target) {
    CKVBDoc doc;
    ASSERT_TRUE(NewJob(doc, L"\\My Documents\\a.csv"));
    ASSERT_EQ(AddPoint(doc, L"0007", L"oak", 100), 1);
    // What the last job left: a typed value in a slot the next job's fields read otherwise, a
    // number, and a stakeout target.
    auto leaveTraces = [&doc] {
        SetAttributeText(doc.CurrentValues()[0], L"Elm");
        SetAttributeText(doc.CurrentValues()[1], L"row");
        SetAttributeText(doc.CurrentValues()[2], L"Elm");
        doc.CurrentValues()[3].number = 4.5;
        doc.stakeoutActive = 1;
        doc.targetName = L"T1";
    };
    // Gives the index of the first slot from `first` on that is not entirely zero, or -1. It
    // compares whole objects, because comparing text would miss a number or characters left behind
    // a terminator.
    auto untouchedFrom = [&doc](int first) {
        const AttributeValue empty{};
        for (int k = first; k < kAttributeSlots; ++k)
            if (std::memcmp(&doc.CurrentValues()[k], &empty, sizeof empty) != 0)
                return k;
        return -1;
    };
    struct Case {
        const char* label;
        std::function<bool()> step;
        const wchar_t* name;
    };
    // Both steps run on the same document, in this order. The new b.csv has no points and starts
    // at 0001; reopening a.csv, which holds 0007, continues at 0008.
    const Case cases[] = {
        {"new", [&] { return NewJob(doc, L"\\My Documents\\b.csv"); }, L"0001"},
        {"open", [&] { return doc.OnOpenDocument(L"\\My Documents\\a.csv"); }, L"0008"},
    };
    for (const Case& c : cases) {
        // Repeated for each case, since the previous step has already cleared the values and the
        // second would otherwise pass without clearing anything.
        leaveTraces();
        ASSERT_TRUE(c.step()) << c.label;
        EXPECT_EQ(doc.jobReady, 1) << c.label;
        EXPECT_EQ(std::wstring(doc.CurrentValues()[0].text), c.name) << c.label;
        EXPECT_EQ(std::wstring(doc.CurrentValues()[1].text), L"") << c.label;
        EXPECT_EQ(untouchedFrom(2), -1) << c.label << ": every byte of the other slots is clear";
        EXPECT_EQ(doc.stakeoutActive, 0) << c.label;
        ui::CommandState stakeout(32812); // Stakeout
        doc.OnUpdateStakeout(stakeout);
        EXPECT_EQ(stakeout.Checked(), 0) << c.label;
    }
}

TEST_F(JobDocumentTest, the_system_chosen_for_a_shapefile_job_without_one_is_written_and_asked_once) {
    const std::wstring path = L"\\My Documents\\trees.shp";
    {
        SurveyShapeFile job(kGeometryPoint);
        ASSERT_EQ(job.Save(path), 1);
    }
    // With both side files gone the shapefile has no record of its system, which is what makes the
    // document ask. The results are ignored, as either file may not exist.
    files::DeleteFile(L"\\My Documents\\trees.prj");
    files::DeleteFile(L"\\My Documents\\trees.wkt");
    int asked = 0;
    ui::ScopedModalHook forms([&](ui::Dialog& shown) {
        EXPECT_NE(dynamic_cast<CCoordinateSystemDlg*>(&shown), nullptr);
        ++asked;
        shown.PressButton(ui::IdOk);
    });
    // A fresh document on each pass means the answer can carry over only through the disk. The
    // first open asks and writes the .prj, the second reads it, so the count stays at 1.
    for (int open = 0; open < 2; ++open) {
        CKVBDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.jobReady, 1);
    }
    EXPECT_EQ(asked, 1);
    std::string prj;
    ASSERT_TRUE(files::ReadAnsiTextFile(L"\\My Documents\\trees.prj", prj));
    EXPECT_NE(prj.find("GEOGCS"), std::string::npos) << prj;
}

TEST_F(JobDocumentTest, background_map_gives_its_system_to_the_job) {
    const std::wstring wkt = L"PROJCS[\"test\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
                             L"298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
                             L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
                             L"PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
                             L"PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\roads.csv", wkt + L"\nName,X,Y,Z\nA,1,2,3\n"));
    // Has to be in place before the document is constructed, because the checks expect the
    // background map right after construction. The layer is named without a folder.
    ASSERT_TRUE(files::WriteAnsiTextFile(BackgroundMapPath, L"\nroads.csv\n"));
    // Starts at 1 so that the 0 expected below shows a real change made while the document took
    // over the projected system.
    app_.MapOrientation = 1;
    CKVBDoc doc;
    ASSERT_EQ(doc.GetBackgroundMap().GetLayerCount(), 1);
    EXPECT_TRUE(doc.CoordSystem().IsSameSystem(wkt));
    EXPECT_EQ(JobIsGeographic, 0);
    EXPECT_EQ(app_.MapOrientation, 0);
}

} // namespace
