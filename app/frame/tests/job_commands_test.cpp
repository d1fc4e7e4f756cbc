// The job, layer and status commands with their forms scripted, and the menu states of the job
// commands by job kind, system and content.
#include <gtest/gtest.h>

#include "app/config/gps_status_sheet.h"
#include "app/forms/points_dlg.h"
#include "app/forms/layer_form_ids.h"
#include "app/forms/layers_page.h"
#include "app/forms/job_property_sheet.h"
#include "app/forms/points_document.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/frame/tests/logging_fixture.h"
#include "app/map/tests/fake_layer.h"
#include "platform/files/file_ops.h"
#include "platform/ui/command.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"

namespace {

// Drives the document through RouteUpdate and RouteCommand as the menu would, while modal hooks
// answer the forms it opens.
class JobCommands : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        // Must be cleared before the document is built. TearDown sets it back to 1, so the change
        // does not reach other tests in the same process.
        FirstNewDocument = 0;
        doc_ = std::make_unique<CKVBDoc>();
    }
    void TearDown() override {
        // The document goes first, while its folders and registry are still there; the base class
        // then removes them.
        doc_.reset();
        FirstNewDocument = 1;
        FreshProgramRoot::TearDown();
    }
    bool Enabled(int command) {
        ui::CommandState state(command);
        // A command the document does not handle fails here, so it cannot be mistaken for one that
        // is merely disabled.
        EXPECT_TRUE(doc_->RouteUpdate(state));
        return state.Enabled();
    }
    // A job of kind `kind` whose vector layers hold the given numbers of points.
    void UseJob(int kind, std::vector<int> points) {
        auto map = std::make_unique<MapFile>();
        // Each number makes one layer: {0, 5} gives an empty layer and one with five points, and
        // {} a map without vector layers.
        for (size_t i = 0; i < points.size(); ++i) {
            auto* layer = new FakeLayer(L"\\My Documents\\layer" + std::to_wstring(i) + L".shp");
            for (int k = 0; k < points[i]; ++k)
                layer->storage.AddPoint({1.0 * k, 2, 3}, nullptr, nullptr);
            map->AddLayer(layer);
        }
        doc_->SetJobMap(std::move(map), kind);
    }
    CKVBApp app_;
    std::unique_ptr<CKVBDoc> doc_;
};

TEST_F(JobCommands, menu_states_follow_the_job_kind_its_system_and_its_first_layer) {
    // Kind, points, projected and jobReady set up the job; the five flags after them are the
    // expected menu states.
    struct Case {
        const char* label;
        int kind;
        std::vector<int> points;
        bool projected;
        int jobReady;
        bool layers, pointsCommand, import, exportCommand, calibration;
    };
    // Each row changes little, so the rules can be read off. Without a ready job everything is
    // off, even with a point in the map. Export looks at the first layer only, so {0, 5} disables
    // it despite the five points. Calibration needs a projected system and is off for a shapefile
    // job, which also has no Points command. Import is on only for the csv jobs.
    const Case cases[] = {
        {"no job", CKVBDoc::kSurveyJob, {1}, true, 0, false, false, false, false, false},
        {"csv, projected", CKVBDoc::kSurveyJob, {3}, true, 1, true, true, true, true, true},
        {"csv, geographic", CKVBDoc::kSurveyJob, {3}, false, 1, true, true, true, true, false},
        {"csv, first layer empty", CKVBDoc::kSurveyJob, {0, 5}, true, 1, true, true, true, false, true},
        {"no vector layer", CKVBDoc::kMapJob, {}, true, 1, true, true, false, false, true},
        {"shapefile job", CKVBDoc::kSurveyShapeJob, {2}, true, 1, true, false, false, true, false},
        {"map job", CKVBDoc::kMapJob, {2}, true, 1, true, true, false, true, true},
        {"dxf job", CKVBDoc::kDxfJob, {2}, true, 1, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UseJob(c.kind, c.points);
        {
            // The coordinate system is changed under the handler's transformation lock. The braces
            // release it before the menu states are asked for.
            CriticalSection::Lock lock(doc_->Process().Handler().TransformationLock);
            ASSERT_TRUE(doc_->CoordSystem().SetWkt(c.projected ? frame_testing::kUtm33 : GetWgs84Wkt(), false));
        }
        // Set after UseJob, so the case's value is the one in force when the states are read.
        doc_->jobReady = c.jobReady;
        EXPECT_EQ(Enabled(ID_LAYERS), c.layers);
        EXPECT_EQ(Enabled(ID_JOB_PROPERTIES), c.layers);
        EXPECT_EQ(Enabled(ID_POINTS), c.pointsCommand);
        EXPECT_EQ(Enabled(ID_IMPORT), c.import);
        EXPECT_EQ(Enabled(ID_EXPORT), c.exportCommand);
        EXPECT_EQ(Enabled(ID_CALIBRATION), c.calibration);
    }
}

TEST_F(JobCommands, layers_saves_the_job_even_after_cancel_and_clears_the_selection) {
    const std::wstring path = L"\\My Documents\\site.map";
    UseJob(CKVBDoc::kMapJob, {2});
    // The device root is fresh, so this file does not exist yet, and finding it later proves that
    // the command saved the job.
    doc_->SetPathName(path);
    doc_->selectedLayer = static_cast<VectorLayer*>(doc_->GetJobMap().GetVectorLayer(0));
    doc_->selectedFeature = 1;
    // Starts at a value `ready` does not take here, so a hook that never ran fails the check for 0
    // below.
    int readyWhileShown = -1;
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        auto* sheet = dynamic_cast<CLayersSheet*>(&shown);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->map, &doc_->GetJobMap());
        readyWhileShown = doc_->ready;
        shown.PressButton(ui::IdCancel);
    });
    ASSERT_TRUE(doc_->RouteCommand(ID_LAYERS));
    EXPECT_EQ(readyWhileShown, 0);
    EXPECT_EQ(doc_->ready, 1);
    EXPECT_TRUE(files::FileExists(path));
    EXPECT_EQ(doc_->selectedLayer, nullptr);
    EXPECT_EQ(doc_->selectedFeature, -1);
}

TEST_F(JobCommands, the_layers_page_asks_the_document_about_logging_and_the_user) {
    UseJob(CKVBDoc::kMapJob, {1, 1});
    // Puts the first layer into a logging slot, which is what the page has to learn from the
    // document before it removes a layer.
    doc_->slots[1].layer = static_cast<VectorLayer*>(doc_->GetJobMap().GetVectorLayer(0));
    struct Case {
        int userStatus;
        bool removeEnabled;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userStatus);
        app_.UserStatus = c.userStatus;
        ui::MessageBoxRecorder boxes;
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            auto* sheet = dynamic_cast<CLayersSheet*>(&shown);
            ASSERT_NE(sheet, nullptr);
            // A user status of 1 disables the button, and 0 leaves it enabled, though the layer is
            // being logged in both cases.
            EXPECT_EQ(sheet->Page().Item(IDC_LAYER_REMOVE)->IsEnabled(), c.removeEnabled);
            // Called directly, past the button, so the refusal is tested even where the button is
            // disabled. The same message is expected both times.
            sheet->Page().OnRemove();
            shown.PressButton(ui::IdOk);
        });
        ASSERT_TRUE(doc_->RouteCommand(ID_LAYERS));
        EXPECT_EQ(doc_->GetJobMap().GetLayerCount(), 2) << "the logged layer stays";
        // The recorder is new in each round, so exactly one message per attempt is expected.
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.LastText(), L"Cannot remove this layer.\nThe layer is currently used for data logging.");
    }
    // Frees the slot, so that TearDown does not destroy a document still marked as logging to this
    // layer.
    doc_->slots[1].layer = nullptr;
}

TEST_F(JobCommands, each_form_gets_the_documents_data) {
    UseJob(CKVBDoc::kSurveyJob, {1});
    // Collects a name for each recognised form, so both the forms and their order can be compared
    // at the end.
    std::vector<std::string> shown;
    ui::ScopedModalHook hook([&](ui::Dialog& form) {
        if (auto* points = dynamic_cast<CPointsDlg*>(&form)) {
            shown.push_back("points");
            EXPECT_EQ(points->map, &doc_->GetJobMap());
            EXPECT_EQ(points->featureCodes, &doc_->FeatureCodes());
            ASSERT_NE(points->document, nullptr);
            EXPECT_EQ(points->document->Units().ShortDistUnitName(), L"m");
            // No system was set in this test, so the document's initial one is in use, and it is
            // geographic.
            EXPECT_TRUE(points->geographic);
        } else if (auto* properties = dynamic_cast<CJobPropertySheet*>(&form)) {
            shown.push_back("properties");
            EXPECT_EQ(properties->system, &doc_->CoordSystem());
            EXPECT_TRUE(properties->disableNewSystem);
            EXPECT_EQ(properties->activePage, 0);
        } else if (auto* status = dynamic_cast<CGpsStatusSheet*>(&form)) {
            shown.push_back("status");
            EXPECT_EQ(status->receiver, doc_->Receiver());
        } else if (auto* receiver = dynamic_cast<CGpsStatusDlg*>(&form)) {
            shown.push_back("receiver");
            EXPECT_EQ(receiver->receiver, doc_->Receiver());
            // While the receiver form is open the document is not ready; the last check of the
            // test sees it ready again.
            EXPECT_EQ(doc_->ready, 0);
        }
        // Closes whichever form was shown, so that RouteCommand can return and the next command
        // can run.
        form.PressButton(ui::IdOk);
    });
    ui::MessageBoxRecorder boxes;
    // Six commands but four forms: ID_NO_ACTION is handled without showing anything, and the
    // background mismatch command shows the single message box checked below. The list's type is
    // spelled out, so constants of different integer types can stand in it together.
    for (int command : std::initializer_list<int>{ID_POINTS, ID_JOB_PROPERTIES, ID_STATUS, ID_GPS_STATUS, ID_NO_ACTION,
                        CKVBDoc::kBackgroundMismatchCommand})
        EXPECT_TRUE(doc_->RouteCommand(command)) << command;
    EXPECT_EQ(shown, (std::vector<std::string>{"points", "properties", "status", "receiver"}));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.LastText(), L"Background map coordinate system does not match current settings. The map might "
                                L"be not properly displayed.");
    EXPECT_EQ(doc_->ready, 1);
}

} // namespace
