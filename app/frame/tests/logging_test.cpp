// The Log, Pause and Stop commands on a scripted receiver with the position thread running: what
// is stored, what the receiver is sent, and what a refused store keeps.
#include "app/frame/tests/logging_fixture.h"

#include <atomic>
#include <thread>

namespace {

using frame_testing::kUtm33;
using frame_testing::Sent;

// Drives the document's logging commands and checks both ends of the path: what reaches the fake
// layer's storage and what the scripted receiver was sent. A test sets the survey options on app_,
// gives the document a job and publishes an epoch before OnLog, since Log needs a fix. Forms that
// open on the way are answered inside the command by the fixture's hook, so sheetEdit,
// averagingWalk and the answers must be set before the command runs. OnPause both pauses and
// resumes, and StopLogging stores the line. The value tests use a document with no scripted
// receiver; the threaded test feeds epochs from a second thread.
class LoggingTest : public frame_testing::DocumentOnReceiver {};

// Epoch 0 is held when the averaging starts and the form publishes 1 and 2, so three samples
// count: longitudes 15.0000, 15.0001 and 15.0002 give 15.0001, and heights 10, 11 and 12 give 11.
TEST_F(LoggingTest, stop_and_go_point_is_the_mean_of_its_epochs_inside_its_occupation) {
    FakeLayer& layer = UseLayer(kGeometryPoint);
    app_.TimeOnPoint = 2;
    app_.RecRawData = true; // recording already runs: no start commands
    // Value 0 is the point name and value 1 the description; both appear in the occupation
    // commands below.
    SetAttributeText(doc_->CurrentValues()[1], L"gate");
    Fix(0);
    // Must be set before OnLog, because the hook publishes these epochs while the averaging form
    // is open inside that call.
    averagingWalk = {1, 2};
    ui::MessageBoxRecorder boxes;
    doc_->OnLog();
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(doc_->ready, 1);
    ASSERT_EQ(layer.storage.points.size(), 1u);
    // The averaging's first sample is the epoch the receiver held when it began.
    EXPECT_NEAR(layer.storage.points[0].x, 15.0001, 1e-9);
    EXPECT_NEAR(layer.storage.points[0].y, 0.0, 1e-9);
    EXPECT_NEAR(layer.storage.points[0].z, 11.0, 1e-6);
    EXPECT_EQ(layer.storage.names, std::vector<std::wstring>{L"0001"});
    // A stored point moves the name on by one, ready for the next point.
    EXPECT_EQ(std::wstring(doc_->CurrentValues()[0].text), L"0002");
    // The order matters as much as the content: the dynamics change comes before the occupation
    // opens, and the second change comes after it closes, so the epochs averaged lie between the
    // two occupation commands.
    EXPECT_EQ(gps_->Sent(),
              (Sent{"SetDynamics 2", "StartOccupation0 1 0001 gate", "StartOccupation1 1 0001 gate", "SetDynamics 8"}));
    EXPECT_EQ(featureForms, 1);
    // A point needs no slot once it is stored, so the next Log finds slot 0 idle.
    EXPECT_EQ(doc_->slots[0].layer, nullptr);
}

// The name moves on only after a successful store of a stop-and-go point. A refused point keeps
// 0001 so that the retry uses it again, and a static point keeps 0001 even though it is stored.
TEST_F(LoggingTest, a_refused_point_keeps_its_name_and_a_static_point_keeps_it_always) {
    FakeLayer& layer = UseLayer(kGeometryPoint);
    Fix(0);
    layer.storage.acceptPoints = false;
    {
        ui::MessageBoxRecorder boxes;
        doc_->OnLog();
        EXPECT_EQ(boxes.LastText(), L"Cannot save data.");
    }
    EXPECT_EQ(std::wstring(doc_->CurrentValues()[0].text), L"0001");

    layer.storage.acceptPoints = true;
    app_.SurveyType = 0;
    app_.RecRawData = true;
    // Drops the commands of the refused attempt, so the list below belongs to the static
    // occupation alone.
    gps_->ClearSent();
    doc_->OnLog();
    ASSERT_EQ(layer.storage.points.size(), 1u);
    EXPECT_EQ(std::wstring(doc_->CurrentValues()[0].text), L"0001");
    // A static occupation ends the raw recording that was running: SetRecording 0 follows the
    // closing occupation command, and RecRawData is cleared with it.
    EXPECT_EQ(gps_->Sent(),
              (Sent{"ResetObi", "StartOccupation0 0 0001 ", "StartOccupation1 0 0001 ", "SetRecording 0"}));
    EXPECT_FALSE(app_.RecRawData);
}

// Each pass logs one point whose Height is still 0, which the rule refuses because it is under
// 0.5. The first pass cancels the form that offers the refused field and stores nothing; the
// second sets 12.5, answers OK and stores the point.
TEST_F(LoggingTest, an_axf_point_is_logged_with_its_layers_fields_and_a_refusal_lets_the_user_set_the_field) {
    auto map = std::make_unique<MapFile>();
    auto* posts = new FakeLayer(L"\\My Documents\\site.axf");
    posts->storage.kind = kGeometryPoint;
    posts->storage.fields = {{L"Species", 0, 20, 0}, {L"Height", 1, 8, 2}};
    // The height column takes 0.5 to 80 and no NULL, as a range constraint on a required column.
    posts->storage.rule = [](const AttributeValue* values) {
        // A default FieldRefusal means the values are accepted; the refusal names the field by its
        // index, here 1 for Height, and carries the limits that the message prints.
        FieldRefusal refusal;
        if (values[1].number < 0.5 || values[1].number > 80)
            refusal = {1, FieldRefusal::kRange, 0.5, 80};
        return refusal;
    };
    map->AddLayer(posts);
    doc_->SetJobMap(std::move(map), CKVBDoc::kAxfJob);
    bool layerFieldsOffered = false;
    // Checks that the sheet opens on the page with this layer's own fields, and types the species
    // there. The result is kept in a flag because the sheet exists only while OnLog runs.
    sheetEdit = [&](CSurveyLogSheet& sheet) {
        layerFieldsOffered = sheet.GetPage(0) == &sheet.attributePage && sheet.attributePage.layer == posts;
        SetAttributeText(sheet.attributePage.values[0], L"Oak");
    };
    std::vector<int> viewOnly;
    // The stored counts are running totals over both passes, as the layer is shared: 0 after the
    // cancelled form, 1 after the accepted one.
    const struct {
        int answer;
        size_t stored;
    } cases[] = {{ui::IdCancel, 0}, {ui::IdOk, 1}};
    for (const auto& c : cases) {
        viewOnly.clear();
        // The edit below changes the answer for the form that takes the field, so it is put back
        // here; otherwise the second pass would start with the Cancel left by the first.
        featureAnswer = ui::IdOk;
        featureEdit = [&](CFeaturePropertyDlg& form) {
            viewOnly.push_back(form.viewOnly);
            if (form.viewOnly == 0) {
                EXPECT_EQ(std::wstring(form.values[0].text), L"Oak"); // what the sheet took stays
                form.values[1].number = 12.5;
                // The fixture reads featureAnswer after this callback returns, so the change
                // applies to the very form being edited. The review form before it is still
                // answered OK.
                featureAnswer = c.answer;
            }
        };
        Fix(0);
        ui::MessageBoxRecorder boxes;
        doc_->OnLog();
        EXPECT_TRUE(layerFieldsOffered);
        // Seen in both passes, so the 12.5 typed on the form cancelled in the first pass is not
        // carried into the next point.
        EXPECT_EQ(boxes.LastText(), L"Cannot save data.\nHeight must be a number from 0.5 to 80.");
        // The logged point's review, then the form that takes the refused field.
        EXPECT_EQ(viewOnly, (std::vector<int>{1, 0}));
        ASSERT_EQ(posts->storage.points.size(), c.stored);
    }
    ASSERT_EQ(posts->storage.pointValues.size(), 1u);
    EXPECT_EQ(std::wstring(posts->storage.pointValues[0][0].text), L"Oak");
    EXPECT_EQ(posts->storage.pointValues[0][1].number, 12.5);
}

// The static type decides the geometry here, not the layer: one point is stored although the layer
// holds lines, and neither a line nor a layer stays behind in slot 0.
TEST_F(LoggingTest, static_occupation_on_a_line_layer_stores_a_point_and_leaves_the_slot_idle) {
    FakeLayer& layer = UseLayer(kGeometryLine);
    app_.SurveyType = 0;
    Fix(3);
    doc_->OnLog();
    EXPECT_EQ(layer.storage.points.size(), 1u);
    EXPECT_TRUE(layer.storage.lines.empty());
    EXPECT_EQ(doc_->slots[0].layer, nullptr);
    EXPECT_EQ(doc_->slots[0].line, nullptr);
}

// The note is added to the copy of the description that is stored. The current value stays
// "corner", so the next point does not inherit a note about this target.
TEST_F(LoggingTest, stakeout_note_goes_into_the_stored_description_only) {
    FakeLayer& layer = UseLayer(kGeometryPoint);
    SetAttributeText(doc_->CurrentValues()[1], L"corner");
    Fix(0);
    // The target 1.25 m east, 0.034 m south and 0.105 m below the position (15 E on the equator).
    doc_->stakeoutActive = 1;
    doc_->targetName = L"T12";
    // The target is about 1.25 m away, within this tolerance of 2 m, so the offset itself gives no
    // reason to question the log.
    app_.StakeoutTolerance = 2.0;
    double X, Y, Z;
    GeodeticToEcef(0.0, 15.0, 10.0, X, Y, Z);
    // At 15 E on the equator east is (-s, c, 0), up is (c, s, 0) and north is the Z axis. The
    // three lines below therefore add 1.25 m along east, take 0.105 m off along up and 0.034 m off
    // along north.
    const double s = std::sin(15.0 * 0.0174532925199433), c = std::cos(15.0 * 0.0174532925199433);
    doc_->targetEcef[0] = X - 1.25 * s - 0.105 * c;
    doc_->targetEcef[1] = Y + 1.25 * c - 0.105 * s;
    doc_->targetEcef[2] = Z - 0.034;
    doc_->OnLog();
    ASSERT_EQ(layer.storage.descriptions.size(), 1u);
    EXPECT_EQ(layer.storage.descriptions[0], L"corner T12 E1.250 S0.034 Cut 0.105");
    EXPECT_EQ(std::wstring(doc_->CurrentValues()[1].text), L"corner");
}

// Epochs 1 to 3 make three vertices, epoch 4 falls in the pause and is dropped, and epochs 5 and 6
// add two more, which gives the five stored vertices. Epoch 0 is the fix that allows the log and
// does not become a vertex.
TEST_F(LoggingTest, continuous_line_pauses_resumes_and_is_stored_with_its_recovery_file_gone) {
    FakeLayer& layer = UseLayer(kGeometryLine);
    app_.SurveyType = 2;
    Fix(0);
    doc_->OnLog();
    ASSERT_TRUE(doc_->LoggingState(0).IsActive());
    for (int k = 1; k <= 3; ++k)
        Fix(k);
    ui::CommandState pause(ID_PAUSE);
    doc_->OnUpdatePause(pause);
    EXPECT_EQ(pause.Text(), L"Pause");
    doc_->OnPause();
    EXPECT_FALSE(doc_->LoggingState(0).IsActive());
    // The same command object is updated again: the text follows the slot's state, so one button
    // serves both directions.
    doc_->OnUpdatePause(pause);
    EXPECT_EQ(pause.Text(), L"Resume");
    // Paused: the recovery file holds every vertex so far, and epochs add nothing.
    MemoryLine recovered;
    // LoadRecoveryLog takes the layer's path, while the file it reads has .log added to that path,
    // as the check at the end shows.
    ASSERT_EQ(recovered.LoadRecoveryLog(L"\\My Documents\\job.shp"), 1);
    EXPECT_EQ(recovered.GetPointCount(), 3);
    Fix(4);
    EXPECT_EQ(doc_->slots[0].line->GetPointCount(), 3);
    doc_->OnPause();
    // Resuming shows the sheet again, so there is one for Log and one for Resume.
    EXPECT_EQ(sheets, 2);
    ASSERT_TRUE(doc_->LoggingState(0).IsActive());
    Fix(5);
    Fix(6);
    doc_->StopLogging();
    ASSERT_EQ(layer.storage.lines.size(), 1u);
    EXPECT_EQ(layer.storage.lines[0].size(), 5u);
    // The last vertex is epoch 6, at 15 + 6 * 0.0001 degrees, so the epochs after the resume were
    // appended after the earlier ones.
    EXPECT_NEAR(layer.storage.lines[0].back().x, 15.0006, 1e-9);
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\job.shp.log"));
    EXPECT_EQ(doc_->slots[0].layer, nullptr);
    EXPECT_EQ(doc_->slots[0].line, nullptr);
}

// The line must survive each refusal: it is stopped but stays in slot 0 and on disk, and Stop
// remains enabled so that the user can try again. It is stored by the third StopLogging, after
// both causes of refusal are lifted, with the two vertices it had from the start.
TEST_F(LoggingTest, a_refused_line_stays_paused_in_its_slot_and_in_its_recovery_file) {
    FakeLayer& layer = UseLayer(kGeometryLine);
    app_.SurveyType = 2;
    Fix(0);
    doc_->OnLog();
    Fix(1);
    Fix(2);
    layer.storage.acceptLines = false;
    {
        ui::MessageBoxRecorder boxes;
        doc_->StopLogging();
        EXPECT_EQ(boxes.LastText(), L"Cannot save data.");
    }
    ASSERT_NE(doc_->slots[0].line, nullptr);
    EXPECT_FALSE(doc_->LoggingState(0).IsActive());
    MemoryLine recovered;
    ASSERT_EQ(recovered.LoadRecoveryLog(L"\\My Documents\\job.shp"), 1);
    EXPECT_EQ(recovered.GetPointCount(), 2);
    ui::CommandState stop(ID_STOP);
    doc_->OnUpdateStop(stop);
    EXPECT_TRUE(stop.Enabled());
    // A refusal the storage blames on a field names it; the line stays for the user to set it.
    layer.storage.acceptLines = true;
    // The refusal names a field by index, so the layer needs a field 0 for the message to show.
    layer.storage.fields = {{L"Name", 0, 20, 0}};
    // Refuses whatever values it is given, so nothing set on a form could get the line stored
    // while this rule is in place.
    layer.storage.rule = [](const AttributeValue*) { return FieldRefusal{0, FieldRefusal::kRequired}; };
    {
        ui::MessageBoxRecorder boxes;
        doc_->StopLogging();
        EXPECT_EQ(boxes.LastText(), L"Cannot save data.\nName must have a value.");
    }
    ASSERT_NE(doc_->slots[0].line, nullptr);
    layer.storage.rule = nullptr;
    doc_->StopLogging();
    ASSERT_EQ(layer.storage.lines.size(), 1u);
    EXPECT_EQ(layer.storage.lines[0].size(), 2u);
    // The recovery file goes only with the successful store; the earlier refusals left it in
    // place.
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\job.shp.log"));
}

// Closing repeats the first vertex at the end, so three vertices are stored as four with equal
// ends. An area stopped while paused in continuous logging keeps its three vertices and stays
// open.
TEST_F(LoggingTest, areas_close_when_stopped_active_or_stop_and_go_but_not_when_paused) {
    struct Case {
        const char* label;
        int surveyType;
        bool pauseFirst;
        size_t stored;
    };
    const Case cases[] = {
        {"stop-and-go, three vertices", 1, false, 4},
        {"continuous, stopped while active", 2, false, 4},
        {"continuous, stopped while paused", 2, true, 3},
    };
    for (const Case& c : cases) {
        // A new job and layer for each case, so the stored count starts from zero and one line is
        // expected each time.
        FakeLayer& layer = UseLayer(kGeometryArea);
        app_.SurveyType = c.surveyType;
        Fix(0);
        doc_->OnLog();
        if (c.surveyType == 1) {
            // Each Resume logs the next averaged vertex.
            app_.TimeOnPoint = 1;
            for (int k = 1; k <= 2; ++k) {
                averagingWalk = {k};
                doc_->OnPause();
            }
            // Put back for the continuous cases that follow, which share app_.
            app_.TimeOnPoint = 0;
        } else {
            for (int k = 1; k <= 3; ++k)
                Fix(k);
        }
        if (c.pauseFirst)
            doc_->OnPause();
        doc_->StopLogging();
        ASSERT_EQ(layer.storage.lines.size(), 1u) << c.label;
        const auto& stored = layer.storage.lines[0];
        ASSERT_EQ(stored.size(), c.stored) << c.label;
        // The walk goes steadily east, so two logged vertices never share a longitude and equal
        // ends can come only from the closing vertex.
        if (c.stored == 4) {
            EXPECT_EQ(stored.back().x, stored.front().x) << c.label;
        }
    }
}

// The sheet opens once for Log and once for each Resume. Only the first is edited, so what the
// later two offer must come from the values kept with the line: one text, one number and one
// logical field.
TEST_F(LoggingTest, typed_values_of_every_kind_stay_from_vertex_to_vertex_and_into_the_store) {
    auto map = std::make_unique<MapFile>();
    auto* shape = new FakeLayer(L"\\My Documents\\hedges.shp");
    shape->storage.kind = kGeometryLine;
    shape->storage.fields = {{L"Species", 0, 20, 0}, {L"Width", 1, 8, 2}, {L"Checked", 2, 1, 0}};
    map->AddLayer(shape);
    doc_->SetJobMap(std::move(map), CKVBDoc::kSurveyShapeJob);
    std::vector<double> offered;
    sheetEdit = [&](CSurveyLogSheet& sheet) {
        // Recorded before the edit, so the first entry is the untouched 0 and the next two show
        // what was carried over.
        offered.push_back(sheet.attributePage.values[1].number);
        if (offered.size() == 1) {
            SetAttributeText(sheet.attributePage.values[0], L"Elm");
            sheet.attributePage.values[1].number = 4.5;
            sheet.attributePage.values[2].logical = 1;
        }
    };
    Fix(0);
    doc_->OnLog();
    app_.TimeOnPoint = 1;
    for (int k = 1; k <= 2; ++k) {
        Fix(k);
        averagingWalk = {k};
        doc_->OnPause();
    }
    doc_->StopLogging();
    EXPECT_EQ(offered, (std::vector<double>{0.0, 4.5, 4.5})) << "every vertex's sheet offers the typed width";
    ASSERT_EQ(shape->storage.lineValues.size(), 1u);
    EXPECT_EQ(std::wstring(shape->storage.lineValues[0][0].text), L"Elm");
    EXPECT_EQ(shape->storage.lineValues[0][1].number, 4.5);
    EXPECT_EQ(shape->storage.lineValues[0][2].logical, 1);
}

// The survey page's site id and description are stored in the Name and Description fields. They
// must come back from disk, because the reopened layer shares nothing with the logged one but its
// path and its field list.
TEST_F(LoggingTest, a_line_recovered_after_a_crash_keeps_the_values_it_was_logged_with) {
    FakeLayer& layer = UseLayer(kGeometryLine);
    layer.storage.fields = {{L"Name", 0, 20, 0}, {L"Description", 0, 40, 0}, {L"Length", 1, 15, 3}};
    app_.SurveyType = 2;
    sheetEdit = [](CSurveyLogSheet& sheet) {
        sheet.surveyAttributePage.siteId = L"H7";
        sheet.surveyAttributePage.description = L"hedge";
    };
    Fix(0);
    doc_->OnLog();
    Fix(1);
    Fix(2);
    doc_->OnPause(); // the recovery files hold the line as a crash would leave it
    auto map = std::make_unique<MapFile>();
    auto* reopened = new FakeLayer(L"\\My Documents\\job.shp");
    reopened->storage.kind = kGeometryLine;
    // The recovered values are put back by field, so the reopened layer needs the same columns.
    reopened->storage.fields = layer.storage.fields;
    map->AddLayer(reopened);
    // Static and given just the map: recovery finds the files through the layer paths, without the
    // document that logged the line.
    CKVBDoc::RecoverLoggedFeatures(*map);
    ASSERT_EQ(reopened->storage.lineValues.size(), 1u);
    EXPECT_EQ(reopened->storage.lines[0].size(), 2u);
    EXPECT_EQ(std::wstring(reopened->storage.lineValues[0][0].text), L"H7");
    EXPECT_EQ(std::wstring(reopened->storage.lineValues[0][1].text), L"hedge");
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\job.shp.log"));
    // Both files must go, the vertices and the values, or the same line would be recovered again
    // the next time the job is opened.
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\job.shp.val"));
}

// In post-processing mode the raw recording has to run before the occupation command, or the start
// of the occupation would not be recorded. A refused memory setting is reported but does not stop
// the sequence: recording still starts and the line is logged.
TEST_F(LoggingTest, post_processing_starts_recording_before_the_first_occupation) {
    UseLayer(kGeometryLine);
    app_.SurveyMode = 1;
    app_.SurveyType = 2;
    app_.RawDataIntervalExtended = 0.5f;
    app_.RawDataStorage = 1;
    gps_->refused = {"SetMemory"};
    Fix(0);
    ui::MessageBoxRecorder boxes;
    doc_->OnLog();
    EXPECT_TRUE(app_.RecRawData);
    EXPECT_EQ(boxes.LastText(), L"Cannot set raw data storage.");
    EXPECT_EQ(gps_->Sent(), (Sent{"SetRecordingInterval 0.5", "SetMemory 1", "ClearRecordingFlag", "SetRecording 1",
                                  "StartOccupation0 2 0001 "}));
    gps_->ClearSent();
    doc_->OnPause();
    doc_->StopLogging();
    // Pause closes the occupation, and Stop sends the closing command once more for the paused
    // line. Recording is not switched off here, unlike after a static point.
    EXPECT_EQ(gps_->Sent(), (Sent{"StartOccupation1 2 0001 ", "StartOccupation1 2 0001 "}));
}

TEST_F(LoggingTest, log_is_offered_to_a_rover_with_a_fix_and_an_idle_slot) {
    FakeLayer& layer = UseLayer(kGeometryLine);
    // A new CommandState for each question, so no answer depends on the state left by the one
    // before.
    auto logEnabled = [&] {
        ui::CommandState state(ID_LOG);
        doc_->OnUpdateLog(state);
        return state.Enabled();
    };
    EXPECT_FALSE(logEnabled()) << "no fix yet";
    Fix(0);
    EXPECT_TRUE(logEnabled());
    app_.ConfigType = 0;
    EXPECT_FALSE(logEnabled()) << "base";
    app_.ConfigType = 1;
    app_.SurveyType = 2;
    doc_->OnLog();
    EXPECT_FALSE(logEnabled()) << "busy slot";
    doc_->OnPause();
    EXPECT_FALSE(logEnabled()) << "paused slot";
    // Exit and Open ask for a paused line too, and store it on Yes.
    ui::MessageBoxRecorder yes(ui::IdYes);
    EXPECT_TRUE(doc_->ConfirmStopLogging());
    EXPECT_EQ(yes.LastText(), L"Stop logging?");
    // Yes stores the paused line and frees the slot, so Log is offered again below.
    EXPECT_EQ(layer.storage.lines.size(), 1u);
    EXPECT_TRUE(logEnabled());
}

// Two ways to end a log before anything is stored. Cancel must leave the time on point and the
// name as they were, whatever was typed. A refused antenna height ends the log with a message and
// must not be kept as the current height.
TEST_F(LoggingTest, cancelled_sheet_logs_nothing_and_a_refused_antenna_stops_the_log) {
    FakeLayer& layer = UseLayer(kGeometryPoint);
    Fix(0);
    sheetAnswer = ui::IdCancel;
    sheetEdit = [](CSurveyLogSheet& sheet) {
        sheet.timeOnPointPage.timeOnPoint = 9;
        sheet.surveyAttributePage.siteId = L"X";
    };
    doc_->OnLog();
    EXPECT_TRUE(layer.storage.points.empty());
    EXPECT_EQ(app_.TimeOnPoint, 0);
    EXPECT_EQ(std::wstring(doc_->CurrentValues()[0].text), L"0001");

    sheetAnswer = ui::IdOk;
    sheetEdit = [](CSurveyLogSheet& sheet) { sheet.antennaPage.height = 1.8; };
    gps_->refused = {"SetAntennaHeight"};
    ui::MessageBoxRecorder boxes;
    doc_->OnLog();
    EXPECT_EQ(boxes.LastText(), L"Cannot set antenna height.");
    EXPECT_TRUE(layer.storage.points.empty());
    EXPECT_EQ(app_.AntennaHeight, 0.0);
    // Sent is not cleared between the two attempts, so this also shows that the cancelled sheet
    // sent nothing, and that no occupation was opened after the refusal.
    EXPECT_EQ(gps_->Sent(), Sent{"SetAntennaHeight 1.800 0"});
}

// For the document's value and tolerance functions, called directly: no receiver, position thread
// or form hook is set up, and each test makes its own document.
class LoggingValuesTest : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        KRAVStartLibrary(Root().c_str(), files::kProgramFile);
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    }
    CKVBApp app_;
};

// Names are matched exactly. Time is refreshed but lower-case time is not; Picture, Picture01,
// Picture 3 and Sound are emptied, while Picture05 and Picture4 keep their old text, as does Note.
TEST_F(LoggingValuesTest, new_feature_refreshes_time_and_empties_picture_and_sound_fields) {
    FakeLayer layer(L"\\My Documents\\pts.shp");
    const wchar_t* names[] = {L"Time",  L"Picture", L"Picture01", L"Picture 3", L"Picture05",
                              L"Sound", L"Note",    L"Picture4",  L"time"};
    for (const wchar_t* name : names)
        layer.storage.fields.push_back({name, 0, 20, 0});
    layer.storage.fields.push_back({L"Day", 3, 8, 0});
    AttributeValues values{};
    for (size_t k = 0; k < std::size(names); ++k)
        SetAttributeText(values[k], L"old");
    CKVBDoc doc;
    doc.PrepareFeatureValues(&layer, values, kGeometryPoint);
    const std::wstring time = values[0].text;
    // The preset text has three characters, so a length of eight with colons at 2 and 5 shows that
    // a new time was written.
    ASSERT_EQ(time.size(), 8u) << std::string(time.begin(), time.end());
    EXPECT_EQ(time[2], L':');
    EXPECT_EQ(time[5], L':');
    const std::wstring expected[] = {time, L"", L"", L"", L"old", L"", L"old", L"old", L"old"};
    for (size_t k = 0; k < std::size(names); ++k)
        EXPECT_EQ(std::wstring(values[k].text), expected[k]) << k;
    // Day was added after the named fields, so its index is the size of the name list, 9. The date
    // is stored with the year in element 2.
    EXPECT_GE(values[std::size(names)].date[2], 2024);
    EXPECT_GE(values[std::size(names)].date[1], 1);
}

// On a projected job the offsets are plain differences of grid coordinates. The target at 501.25,
// 999.966 seen from 500, 1000 is 1.25 east and 0.034 south. A target below the position reads Cut,
// one above it Fill.
TEST_F(LoggingValuesTest, stakeout_note_and_tolerances_on_a_projected_job) {
    CKVBDoc doc;
    ASSERT_TRUE(doc.CoordSystem().SetWkt(kUtm33, false));
    doc.targetName = L"T12";
    doc.navigationTarget = {501.25, 999.966, 10.0};
    EXPECT_EQ(doc.FormatStakeoutNote(500.0, 1000.0, 10.105), L"T12 E1.250 S0.034 Cut 0.105");
    doc.navigationTarget = {500.5, 1000.0, 11.0};
    // A north difference of exactly zero is written as S0.000.
    EXPECT_EQ(doc.FormatStakeoutNote(500.0, 1000.0, 10.0), L"T12 E0.500 S0.000 Fill 1.000");

    struct Case {
        const char* label;
        int surveyMode;
        double targetEast; // of the position, in metres; stakeout off when negative
        float hrms;
        int questions;
    };
    // Both limits are inclusive: a value equal to the limit asks nothing, and the next step above
    // it asks once. Post-processing drops the hrms question even at 5.0 but still asks about the
    // distance to the target.
    const Case cases[] = {
        {"at the tolerance", 0, 0.1, 0.0f, 0},
        {"beyond the tolerance", 0, 0.1001, 0.0f, 1},
        {"hrms at its limit", 0, -1, 0.06f, 0},
        {"hrms beyond its limit", 0, -1, 0.0601f, 1},
        {"post-processing skips accuracy", 1, -1, 5.0f, 0},
        {"post-processing keeps tolerance", 1, 0.2, 5.0f, 1},
    };
    app_.StakeoutTolerance = 0.1;
    app_.StakeoutHRMS = 0.06f;
    for (const Case& c : cases) {
        app_.SurveyMode = c.surveyMode;
        doc.stakeoutActive = c.targetEast >= 0 ? 1 : 0;
        doc.navigationTarget = {c.targetEast, 0, 0};
        GpsPositionRecord record{};
        record.hrms = c.hrms;
        // Declared inside the loop so that the count starts at zero for each case. Answering No
        // also makes a question visible in the return value: the check passes only when nothing
        // was asked.
        ui::MessageBoxRecorder no(ui::IdNo);
        EXPECT_EQ(doc.CheckTolerancesAt(0, 0, 0, record), c.questions == 0) << c.label;
        EXPECT_EQ(static_cast<int>(no.Calls().size()), c.questions) << c.label;
    }
}

} // namespace

namespace {

// The fixture's document and receiver again, under a name of its own so that these tests can be
// selected separately.
class LoggingThreadsTest : public frame_testing::DocumentOnReceiver {};

// Log, Pause, Resume and Stop over and over while the position thread adds vertices and the
// interface thread reads the line as the view draws it; run under ThreadSanitizer too.
TEST_F(LoggingThreadsTest, commands_cycle_while_the_position_thread_logs) {
    FakeLayer& layer = UseLayer(kGeometryArea);
    app_.SurveyType = 2;
    Fix(0);
    std::atomic<bool> done{false};
    std::atomic<int> published{0};
    std::thread feed([&] {
        for (int k = 1; !done.load(); ++k) {
            // Calls Walk directly rather than Fix, so this thread does not read the replaceable
            // epochAt member.
            gps_->Publish(Walk(k));
            // Stored after Publish returns, so a waiter that sees k knows the call for epoch k is
            // over.
            published.store(k);
        }
    });
    auto drawLine = [&] {
        double sum = 0;
        if (doc_->slots[0].line) {
            Line& line = *doc_->slots[0].line;
            // Held across the count and the reads, since the position thread may append a vertex
            // in between. The slot pointer itself changes in the commands, which run on this same
            // thread.
            Line::Guard guard(line);
            for (int i = 0; i < line.GetPointCount(); ++i) {
                MapPoint p;
                line.GetPoint(i, p);
                sum += p.x;
            }
        }
        return sum;
    };
    // One epoch may already be under way when the target is taken, so waiting for two guarantees
    // that at least one was published entirely after the command before it.
    auto waitEpochs = [&](int count) {
        const int target = published.load() + count;
        while (published.load() < target)
            std::this_thread::yield();
    };
    constexpr int kCycles = 20;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        doc_->OnLog();
        waitEpochs(2);
        drawLine();
        doc_->OnPause();
        drawLine();
        doc_->OnPause();
        waitEpochs(2);
        drawLine();
        doc_->StopLogging();
    }
    // The feed is stopped and joined before the assertions: a failed ASSERT returns from the test,
    // and destroying a thread that is still joinable would end the program.
    done.store(true);
    feed.join();
    ASSERT_EQ(layer.storage.lines.size(), static_cast<size_t>(kCycles));
    for (const auto& stored : layer.storage.lines) {
        // A single vertex would be equal to itself, so at least two are required before equal ends
        // can prove that the area was closed.
        ASSERT_GE(stored.size(), 2u);
        EXPECT_EQ(stored.back().x, stored.front().x) << "stopped while active: closed";
    }
}

} // namespace
