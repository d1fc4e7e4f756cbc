// Find, Go To and Stakeout, and the RTK initialisation commands, on a scripted receiver.
#include "app/frame/tests/logging_fixture.h"

#include "app/config/gps_init_dlg.h"
#include "app/forms/logging_resources.h"

namespace {

using frame_testing::kUtm33;
using frame_testing::Sent;

// The answers are compared by horizontal distance alone. The query takes no height, so the 100 on
// (0, 2) must neither help nor harm that vertex.
TEST(FindNearestVertex, first_of_equally_near_vertices_and_heights_ignored) {
    MemoryLine line;
    MapPoint found;
    // A line without vertices has no nearest one, so the search reports false and the test does
    // not look at `found`.
    EXPECT_FALSE(FindNearestVertex(line, 0, 0, found));
    for (const MapPoint& p : {MapPoint{5, 0, 0}, MapPoint{0, 2, 100}, MapPoint{-2, 0, 1}, MapPoint{1, 1, 0}})
        line.AddPoint(p);
    ASSERT_TRUE(FindNearestVertex(line, 0, 0, found));
    // The squared distances from the origin are 25, 4, 4 and 2 in the order added, so the last
    // vertex wins and the search has to run through the whole line.
    EXPECT_EQ(found.x, 1);
    ASSERT_TRUE(FindNearestVertex(line, 0, 0.5, found));
    EXPECT_EQ(found.y, 1); // (1, 1) and (0, 2) lie 1.25 and 2.25 away; (-2, 0) 4.25
    // From (-1, 1) both (0, 2) and (-2, 0) have a squared distance of 2, and (1, 1) has 4. A later
    // vertex must therefore be strictly nearer to replace an earlier one. If heights counted from
    // zero, the 100 on (0, 2) would hand the win to (-2, 0).
    ASSERT_TRUE(FindNearestVertex(line, -1, 1, found));
    EXPECT_EQ(found.x, 0) << "(0, 2) and (-2, 0) are equally near: the first wins";
}

// Adds a small point job and a scripted point list to the receiver fixture. A test sets up the
// layer and a fix, installs `otherForm` to answer the dialogs, runs a document command, and then
// reads the document's state or the commands the receiver got.
class NavigationTest : public frame_testing::DocumentOnReceiver {
protected:
    // Points 0001 at (15.001, 0) and 0002 at (15.002, 0) in layer 0.
    FakeLayer& PointJob() {
        FakeLayer& layer = UseLayer(kGeometryPoint);
        // The name is the layer's first field, so slot 0 of the values belongs to it, as does
        // criterion 0 in the search test.
        layer.storage.fields.push_back({L"Name", 0, 20, 0});
        AttributeValues values{};
        SetAttributeText(values[0], L"0001");
        layer.storage.AddPoint({15.001, 0, 7}, values, nullptr);
        // The array is reused and just its name slot changes. Features are numbered in the order
        // added, so 0001 is feature 0 and 0002 is feature 1.
        SetAttributeText(values[0], L"0002");
        layer.storage.AddPoint({15.002, 0, 8}, values, nullptr);
        return layer;
    }
    // Answers the point list with a tap on `feature` of layer 0, or cancels it for -1.
    void ChoosePoint(int feature, int* shown = nullptr) {
        // The hook runs after this method has returned, so `feature` and `shown` are captured by
        // value. A counter passed through `shown` must live as long as the hook. The hook stays
        // installed and answers later lists too, until a test sets another.
        otherForm = [this, feature, shown](ui::Dialog& d) {
            auto* list = dynamic_cast<CGotoDlg*>(&d);
            if (list == nullptr)
                return false;
            if (shown != nullptr)
                ++*shown;
            // Checked at every showing, before the answer, so a cancelled list must also have
            // opened on layer 0.
            EXPECT_EQ(list->GetChosenLayer(), doc_->GetJobMap().GetVectorLayer(0));
            if (feature >= 0)
                list->TapFeature(feature);
            else
                d.PressButton(ui::IdCancel);
            return true;
        };
    }
};

TEST_F(NavigationTest, stakeout_targets_a_point_of_layer_zero_and_logging_checks_it) {
    PointJob();
    Fix(0);
    ChoosePoint(1);
    doc_->OnStakeout();
    ASSERT_TRUE(doc_->stakeoutActive);
    EXPECT_EQ(doc_->targetName, L"0002");
    EXPECT_EQ(doc_->navigationTarget.x, 15.002);
    double X, Y, Z;
    // The target includes the height of the chosen point, 8 for 0002. On the equator ECEF Z is
    // zero whatever the height, so X and Y are the coordinates that show it.
    GeodeticToEcef(0, 15.002, 8, X, Y, Z);
    EXPECT_NEAR(doc_->targetEcef[0], X, 1e-6);
    EXPECT_NEAR(doc_->targetEcef[1], Y, 1e-6);
    // While a stakeout runs, the menu item is checked and loses the dots that it has when the
    // command would open the point list.
    ui::CommandState state(32812);
    doc_->OnUpdateStakeout(state);
    EXPECT_EQ(state.Text(), L"Stakeout");
    EXPECT_EQ(state.Checked(), 1);
    // 0.0002 degrees (about 22 m) from the position: out of the tolerance.
    {
        // Answering No makes the check return false. The inner scope removes this recorder before
        // the next question gets its own.
        ui::MessageBoxRecorder no(ui::IdNo);
        EXPECT_FALSE(doc_->CheckTolerances());
        EXPECT_EQ(no.LastText(), L"Out of tolerance. Continue?");
    }
    // Another stakeout? No ends it.
    ui::MessageBoxRecorder no(ui::IdNo);
    // The same command works as a switch: with a stakeout active it asks first, and No clears the
    // state without a new target.
    doc_->OnStakeout();
    EXPECT_EQ(no.LastText(), L"Stake another point?");
    EXPECT_FALSE(doc_->stakeoutActive);
}

TEST_F(NavigationTest, stakeout_is_offered_to_a_real_time_rover_outside_shapefile_jobs) {
    PointJob();
    // A fresh command state is made for every call, so an earlier result cannot carry over. The
    // text is checked as well, because a disabled item must still read as an inactive stakeout.
    auto enabled = [&] {
        ui::CommandState state(32812);
        doc_->OnUpdateStakeout(state);
        EXPECT_EQ(state.Text(), L"Stakeout...");
        return state.Enabled();
    };
    EXPECT_TRUE(enabled());
    app_.ConfigType = 0;
    EXPECT_FALSE(enabled());
    // Each setting is put back before the next one changes, so every refusal has a single cause:
    // first the configuration type, then the survey mode, then the replaced job.
    app_.ConfigType = 1;
    app_.SurveyMode = 1;
    EXPECT_FALSE(enabled());
    app_.SurveyMode = 0;
    doc_->SetJobMap(std::make_unique<MapFile>(), CKVBDoc::kSurveyShapeJob);
    EXPECT_FALSE(enabled());
}

TEST_F(NavigationTest, go_to_typed_coordinates_keeps_the_height_and_aims_at_height_zero) {
    PointJob();
    Fix(0);
    // The 42 is a marker: the form supplies just x and y, so this height must still be there
    // afterwards.
    doc_->navigationTarget = {0, 0, 42};
    otherForm = [](ui::Dialog& d) {
        auto* dest = dynamic_cast<CGotoDestDlg*>(&d);
        if (dest == nullptr)
            return false;
        dest->TypeTarget(15.5, 0.25);
        d.PressButton(ui::IdOk);
        return true;
    };
    doc_->OnGoTo();
    EXPECT_TRUE(doc_->navigating);
    EXPECT_EQ(doc_->navigationTarget.x, 15.5);
    EXPECT_EQ(doc_->navigationTarget.z, 42);
    double X, Y, Z;
    // The form takes x before y, but this function takes latitude first. At latitude 0.25 degrees
    // a height of 42 would move Z by 42 * sin(0.25°), about 0.18 m, far beyond the tolerance, so
    // the check proves that the target was computed at height zero.
    GeodeticToEcef(0.25, 15.5, 0, X, Y, Z);
    EXPECT_NEAR(doc_->targetEcef[2], Z, 1e-6);
    // Running: "Go to another feature?" No stops it.
    ui::MessageBoxRecorder no(ui::IdNo);
    doc_->OnGoTo();
    EXPECT_EQ(no.LastText(), L"Go to another feature?");
    EXPECT_FALSE(doc_->navigating);
}

TEST_F(NavigationTest, go_to_a_selected_line_targets_its_nearest_vertex_and_no_leaves_navigation) {
    FakeLayer& layer = UseLayer(kGeometryPoint);
    layer.storage.AddPoint({15.003, 0.001, 0}, nullptr, nullptr);
    Fix(0);
    // The selection is the pair of layer and feature index, and both must be set. Index 0 is the
    // single point added above.
    doc_->selectedLayer = &layer;
    doc_->selectedFeature = 0;
    int destinations = 0;
    otherForm = [&](ui::Dialog& d) {
        // Adds one when the coordinate form appears and nothing for another dialog. All dialogs
        // are cancelled, so navigation can start here just from the selection.
        destinations += dynamic_cast<CGotoDestDlg*>(&d) != nullptr;
        d.PressButton(ui::IdCancel);
        return true;
    };
    {
        ui::MessageBoxRecorder no(ui::IdNo);
        doc_->OnGoTo();
        EXPECT_EQ(no.LastText(), L"Go to selected feature?");
    }
    // Declining the selected feature must end the command. Falling through to the typed
    // coordinates would raise this count.
    EXPECT_EQ(destinations, 0);
    EXPECT_FALSE(doc_->navigating);
    ui::MessageBoxRecorder yes(ui::IdYes);
    doc_->OnGoTo();
    EXPECT_TRUE(doc_->navigating);
    EXPECT_EQ(doc_->navigationTarget.x, 15.003);
}

TEST_F(NavigationTest, find_shows_a_match_on_the_map) {
    FakeLayer& layer = PointJob();
    int searches = 0;
    otherForm = [&](ui::Dialog& d) {
        if (auto* search = dynamic_cast<CSearchDlg*>(&d)) {
            ++searches;
            EXPECT_EQ(search->GetLayer(), &layer);
            SetAttributeText(search->criteria[0], L"0002");
            search->used[0] = 1;
            // One search is expected. Cancelling from the second showing on keeps a command that
            // reopens the search from looping for ever, and the count then fails the test.
            d.PressButton(searches == 1 ? ui::IdOk : ui::IdCancel);
            return true;
        }
        if (auto* results = dynamic_cast<CSearchResultsDlg*>(&d)) {
            EXPECT_EQ(results->result->GetCount(), 1);
            // Row 0 of the result stands for feature 1 of the layer, since 0002 was added second.
            // The selection must hold the feature index, not the row.
            EXPECT_EQ(results->result->GetFeatureIndex(0), 1);
            results->List().ClickRowByUser(0);
            return true;
        }
        return false;
    };
    doc_->OnFind();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(doc_->selectedLayer, &layer);
    EXPECT_EQ(doc_->selectedFeature, 1);
    EXPECT_EQ(doc_->ready, 1);
}

class InitialisationTest : public NavigationTest {};

TEST_F(InitialisationTest, typed_initial_position_becomes_the_current_one) {
    // The order of the cases matters. The first gives -(1 + 30/60) = -1.5 and 15 + 6/60 = 15.1;
    // the second has a latitude beyond the pole and must leave exactly those values in place.
    const struct {
        const wchar_t *latitude, *longitude;
        double x, y; // the current position after the command
    } cases[] = {
        {L" 1\u00b0 30' 0\" S", L" 15\u00b0 6' 0\" E", 15.1, -1.5},
        {L" 91\u00b0 0' 0\" N", L" 16\u00b0 0' 0\" E", 15.1, -1.5}, // "Initialization error!": unchanged
    };
    ui::MessageBoxRecorder boxes;
    for (const auto& c : cases) {
        otherForm = [&](ui::Dialog& shown) {
            if (dynamic_cast<CGpsInitDlg*>(&shown) == nullptr)
                return false;
            shown.Item(IDC_INIT_LATITUDE)->SetText(c.latitude);
            shown.Item(IDC_INIT_LONGITUDE)->SetText(c.longitude);
            shown.PressButton(ui::IdOk);
            return true;
        };
        doc_->OnGpsInitPosition();
        double x = 0, y = 0;
        doc_->Process().Handler().GetLocalXY(x, y);
        EXPECT_NEAR(x, c.x, 1e-9) << c.latitude;
        EXPECT_NEAR(y, c.y, 1e-9) << c.latitude;
        EXPECT_EQ(doc_->ready, 1);
    }
    EXPECT_EQ(boxes.LastText(), L"Initialization error!");
}

TEST_F(InitialisationTest, on_the_fly_and_statically_by_model) {
    struct Case {
        int model;
        bool statically;
        Sent sent;
    };
    const Case cases[] = {
        {4, false, {"SetDynamics 8", "SetArrayMode 0", "ResetRtk"}},
        {4, true, {"SetDynamics 1", "SetArrayMode 0", "ResetRtk"}},
        {9, false, {"SetDynamics 8", "ResetRtk"}},
        {10, true, {"SetDynamics 1", "ResetRtk"}},
    };
    for (const Case& c : cases) {
        gps_->model = c.model;
        gps_->ClearSent();
        // Both the sent commands and the flag are reset for each case, otherwise the results of
        // the case before would satisfy the checks.
        doc_->initialisationMonitoring = false;
        if (c.statically)
            doc_->OnInitStatically();
        else
            doc_->OnInitOnTheFly();
        EXPECT_EQ(gps_->Sent(), c.sent) << c.model;
        EXPECT_TRUE(doc_->initialisationMonitoring);
    }
}

TEST_F(InitialisationTest, real_time_bar_with_raw_data_stores_its_point_when_fixed) {
    FakeLayer& layer = PointJob();
    app_.RecRawData = true;
    app_.SurveyType = 2;
    Fix(0);
    doc_->OnInitFromBar();
    EXPECT_EQ(app_.SurveyType, 2);
    EXPECT_EQ(gps_->Sent(), (Sent{"SetArrayLength 0.2", "SetDynamics 2", "SetArrayMode 1", "ResetRtk",
                                  "StartOccupation0 4 0001 "}));
    // The two points are those of the job itself.
    EXPECT_EQ(layer.storage.points.size(), 2u) << "nothing stored before the fix";
    gps_->ClearSent();
    // The last argument decides: with 4 the initialisation goes on, with 5 it is complete. The
    // longitudes differ so that the stored point, at 15.0002, shows which epoch it came from.
    gps_->Publish(Epoch(0, 15.0001, 10, 4));
    doc_->CheckInitialisationEnd();
    gps_->Publish(Epoch(0, 15.0002, 10, 5));
    ui::MessageBoxRecorder boxes;
    doc_->CheckInitialisationEnd();
    EXPECT_EQ(boxes.LastText(), L"Initialization completed.");
    // The receiver's modes are set back before the occupation is closed, and the closing command
    // repeats the type and name of the opening one.
    EXPECT_EQ(gps_->Sent(), (Sent{"SetArrayMode 0", "SetDynamics 8", "StartOccupation1 4 0001 "}));
    ASSERT_EQ(layer.storage.points.size(), 3u);
    EXPECT_NEAR(layer.storage.points[2].x, 15.0002, 1e-9);
    // Storing the point under 0001 moves the current name on to 0002, ready for the next one.
    EXPECT_EQ(std::wstring(doc_->CurrentValues()[0].text), L"0002");
}

TEST_F(InitialisationTest, post_processing_bar_cancelled_sends_nothing_and_restores_the_survey_type) {
    PointJob();
    app_.SurveyMode = 1;
    app_.SurveyType = 1;
    sheetAnswer = ui::IdCancel;
    // Starts at a value the sheet cannot be expected to show, so a sheet that never opens fails
    // the check for 0.
    int typeDuringSheet = -1;
    sheetEdit = [&](CSurveyLogSheet& sheet) { typeDuringSheet = sheet.surveyType; };
    doc_->OnInitFromBar();
    EXPECT_EQ(typeDuringSheet, 0);
    EXPECT_EQ(app_.SurveyType, 1);
    EXPECT_TRUE(gps_->Sent().empty());
    EXPECT_FALSE(app_.RecRawData);
}

TEST_F(InitialisationTest, post_processing_bar_occupation_advances_the_name_without_a_job) {
    app_.SurveyMode = 1;
    app_.BarInitTime = 2;
    Fix(0);
    averagingWalk = {1, 2};
    doc_->OnInitFromBar();
    // Here one call of the command both opens and closes the occupation, after the four recording
    // commands. There is no job to store a point in, yet the name still advances.
    EXPECT_EQ(gps_->Sent(), (Sent{"SetRecordingInterval 1", "SetMemory 0", "ClearRecordingFlag", "SetRecording 1",
                                  "StartOccupation0 4 0001 ", "StartOccupation1 4 0001 "}));
    EXPECT_EQ(std::wstring(doc_->CurrentValues()[0].text), L"0002");
}

TEST_F(InitialisationTest, known_point_real_time_and_post_processing) {
    PointJob();
    Fix(0);
    ChoosePoint(0);
    app_.RecRawData = true;
    doc_->OnInitFromKnownPoint();
    // The known point is sent as latitude, longitude and height, so x = 15.001 and y = 0 of point
    // 0001 change places. No closing command follows, hence the occupation still counts as open.
    EXPECT_EQ(gps_->Sent(), (Sent{"SetDynamics 2", "SetArrayMode 0", "SetKnownPoint 0.000000 15.001000 7.000 2",
                                  "StartOccupation0 1 0001 "}));
    EXPECT_TRUE(doc_->initialisationOccupationOpen);

    // Post-processing with TimeOnPoint 0: recording only, no occupation.
    gps_->ClearSent();
    app_.SurveyMode = 1;
    app_.RecRawData = false;
    app_.TimeOnPoint = 0;
    doc_->OnInitFromKnownPoint();
    EXPECT_EQ(gps_->Sent(), (Sent{"SetRecordingInterval 1", "SetMemory 0", "ClearRecordingFlag", "SetRecording 1"}));
}

TEST_F(InitialisationTest, a_line_chosen_as_known_point_does_nothing) {
    FakeLayer& layer = UseLayer(kGeometryLine);
    // Gives the list a feature 0 to tap. The layer's geometry type is what makes the choice
    // unusable as a known point.
    layer.storage.points.push_back({1, 2, 3});
    Fix(0);
    ChoosePoint(0);
    doc_->OnInitFromKnownPoint();
    EXPECT_TRUE(gps_->Sent().empty());
    EXPECT_FALSE(doc_->initialisationMonitoring);
}

TEST_F(InitialisationTest, each_menus_known_point_list_and_stakeout_list_the_callers_points) {
    PointJob();
    Fix(0);
    std::vector<std::pair<bool, bool>> shown;
    otherForm = [&](ui::Dialog& d) {
        auto* list = dynamic_cast<CGotoDlg*>(&d);
        if (list == nullptr)
            return false;
        // The flags are read before the list is cancelled, and the pairs are collected in call
        // order, so the comparison below also proves that each command showed the list once.
        shown.emplace_back(list->IsSingleLayer(), list->IsPointsOnly());
        d.PressButton(ui::IdCancel);
        return true;
    };
    doc_->OnInitFromKnownPoint();  // the surveying menu: the points of layer 0
    doc_->OnInitFromKnownPoint2(); // the mapping menu: point features of any layer
    doc_->OnStakeout();
    EXPECT_EQ(shown, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, false}}));
    EXPECT_FALSE(doc_->stakeoutActive);
}

} // namespace
