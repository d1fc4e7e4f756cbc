// The document's tick: the status alerts once per change of their conditions (also when a tick
// comes inside an alert's own message), the end of an initialisation, the spoken fix status and
// guidance, and locator readings turned into points.
#include "app/frame/tests/logging_fixture.h"
#include "platform/ui/message_beep.h"

#include "app/coordsys/coordinate_system_dlg.h"
#include "app/devices/marker_protocol.h"
#include "app/devices/rd8000_protocol.h"
#include "app/frame/kvb_view.h"
#include "app/map/map_file.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"

#include <cstdlib>
#include <cwchar>
#include <fstream>

namespace {

using frame_testing::Sent;

// A voice that notes what it is asked to say; `speaking` makes it busy.
class RecordingVoice : public TextToSpeech {
public:
    // The flag only answers this question: the Speak methods below note a phrase even while it is
    // true, so an empty `said` shows that the document asked first and held back.
    bool IsSpeaking() override { return speaking; }
    bool SpeakPhrase(int phrase) override {
        said.push_back("phrase " + std::to_string(phrase));
        return true;
    }
    bool SpeakOffsets(int unit, double east, double north, bool, bool) override {
        // Offsets are noted to one decimal, so the tests compare rounded text and not doubles; the
        // two unnamed flags are left out of the note.
        said.push_back(text::Format("offsets %d %.1f %.1f", unit, east, north));
        return true;
    }
    bool SpeakValue(int unit, double value, bool flag) override {
        // Four decimals are needed here because a distance such as 100.1 arrives as 0.1001 in the
        // larger unit.
        said.push_back(text::Format("value %d %.4f %d", unit, value, flag ? 1 : 0));
        return true;
    }
    bool speaking = false;
    std::vector<std::string> said;
};

// Adds two helpers to the document and simulated receiver of the base fixture: one collects the
// texts of the alerts, the other gives the document a voice that can be read back.
class TickTest : public frame_testing::DocumentOnReceiver {
protected:
    // Runs `ticks` ticks of alerts; each message box runs one more tick inside it, as its nested
    // message loop does. Returns the texts shown.
    std::vector<std::wstring> Alerts(int ticks = 2) {
        std::vector<std::wstring> shown;
        // Only the outermost box runs the nested tick. At depth 1 a further box is noted and
        // closed at once, so an alert that keeps firing makes the list longer instead of recursing
        // without end.
        int depth = 0;
        ui::ScopedMessageBoxHook hook([&](const ui::MessageBoxCall& call) {
            // The text is noted before the nested tick runs, so the list keeps the order in which
            // the boxes open. An alert that marked itself as told only after its box closed would
            // appear here twice.
            shown.push_back(call.text);
            if (depth++ == 0)
                doc_->CheckStatusAlerts();
            --depth;
            return ui::IdOk;
        });
        // With the default of two ticks an expected single text also proves that the following
        // tick stays quiet.
        for (int i = 0; i < ticks; ++i)
            doc_->CheckStatusAlerts();
        return shown;
    }
    RecordingVoice& UseVoice() {
        auto voice = std::make_unique<RecordingVoice>();
        // The reference is taken before the move, because the document owns the voice afterwards;
        // it is valid only as long as the document keeps that voice.
        RecordingVoice& kept = *voice;
        doc_->SetVoice(std::move(voice));
        return kept;
    }
};

using Texts = std::vector<std::wstring>;

// The first reading the simulated device's script gives through the device's own protocol: the
// script's bytes as the simulator sends them.
template <class Protocol> LocatorData FirstReading(const std::string& script) {
    // Binary mode keeps the script's bytes unchanged, line ends included, since the protocol is
    // fed byte by byte.
    std::ifstream file(std::string(VELTRA_SOURCE_ROOT) + "/tools/simdevice/scripts/" + script, std::ios::binary);
    Protocol protocol(DeviceTexts::English());
    LocatorData reading;
    // Parse is tried only when Feed reports true, and a block that does not parse is passed over,
    // so reading goes on to the first one that gives a reading or to the end of the file.
    for (char c; file.get(c);)
        if (protocol.Feed(static_cast<std::uint8_t>(c)) && protocol.Parse(reading))
            return reading;
    // ADD_FAILURE marks the test as failed but lets it run on; the fatal macros cannot be used in
    // a function that returns a value.
    ADD_FAILURE() << "no reading in " << script;
    return reading;
}

TEST_F(TickTest, line_of_ten_thousand_points_is_stopped_and_stored_once) {
    // The two counts lie on either side of the limit: 9999 points must leave the line alone, and
    // 10000 must stop it.
    for (int count : {9999, 10000}) {
        FakeLayer& layer = UseLayer(kGeometryLine);
        // The slot is filled by hand instead of by logging thousands of fixes; this also replaces
        // the line that the 9999 round leaves in the slot.
        doc_->slots[0].layer = &layer;
        doc_->slots[0].line = std::make_unique<MemoryLine>(20000);
        for (int i = 0; i < count; ++i)
            doc_->slots[0].line->AddPoint({double(i), 0, 0});
        const Texts shown = Alerts();
        if (count < 10000) {
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(layer.storage.lines.empty());
            continue;
        }
        EXPECT_EQ(shown, Texts{L"Cannot log more than 10000 points to a single feature.\nLogging stopped."});
        // Two ticks and a nested one have run by now, so a size of one shows that the line was not
        // stored again from inside its own message. The assertion also guards the index on the
        // next line.
        ASSERT_EQ(layer.storage.lines.size(), 1u);
        EXPECT_EQ(layer.storage.lines[0].size(), 10000u);
        // The stop empties the slot's layer, which leaves later ticks no line to store.
        EXPECT_EQ(doc_->slots[0].layer, nullptr);
    }
}

TEST_F(TickTest, a_trajectory_that_cannot_store_says_so_once_a_run_and_goes_on_trying) {
    FakeLayer& layer = UseLayer(kGeometryPoint);
    app_.SurveyType = 2;
    Fix(0);
    // Refusal is switched on before logging starts, so the very first point of the trajectory
    // fails.
    layer.storage.acceptPoints = false;
    doc_->OnLog();
    Fix(1);
    EXPECT_EQ(Alerts(), Texts{L"Cannot save data."});
    Fix(2);
    EXPECT_EQ(Alerts(), Texts{}) << "once while the failure lasts";
    // Logging was never stopped in between, so the point of the next fix is stored without any
    // action by the user. That success says nothing, but it arms the alert again for the failure
    // below.
    layer.storage.acceptPoints = true;
    Fix(3);
    EXPECT_EQ(Alerts(), Texts{});
    ASSERT_EQ(layer.storage.names, std::vector<std::wstring>{L"0001"}) << "the refused points' name is used again";
    layer.storage.acceptPoints = false;
    Fix(4);
    EXPECT_EQ(Alerts(), Texts{L"Cannot save data."}) << "a new failure after a stored point";
    // Stopping while the storage still refuses must not leave an alert waiting for the next tick.
    doc_->StopLogging();
    EXPECT_EQ(Alerts(), Texts{});
}

TEST_F(TickTest, antenna_alerts_come_once_per_change) {
    // Only the report flag is set, with the antenna not connected, and that is enough for the
    // first message.
    gps_->antennaReported = true;
    EXPECT_EQ(Alerts(), Texts{L"No external antenna"});
    gps_->antennaConnected = true;
    EXPECT_EQ(Alerts(), Texts{L"External antenna connected"});
    gps_->antennaShorted = true;
    EXPECT_EQ(Alerts(), Texts{L"External antenna shorted"});
    // The end of a short is not announced, yet it arms the alert again: the next short, a few
    // lines below, is told anew.
    gps_->antennaShorted = false;
    EXPECT_EQ(Alerts(), Texts{});
    gps_->antennaConnected = false;
    gps_->antennaShorted = true;
    // Two conditions changed before one tick, and both are told, the missing antenna first. The
    // order holds whether the second box comes from the outer tick or from the nested one.
    EXPECT_EQ(Alerts(), (Texts{L"No external antenna", L"External antenna shorted"}));
}

// A connected antenna at the start is no change, so "connected" is not announced; the test above
// shows that a missing one is told on the first tick.
TEST_F(TickTest, connected_antenna_at_start_shows_nothing) {
    gps_->antennaReported = true;
    gps_->antennaConnected = true;
    EXPECT_EQ(Alerts(), Texts{});
}

// The fix code stays 5 in all these epochs and only the last argument, the satellite count,
// varies, so the count alone arms and raises the alert: 4 arms it, and 3 or fewer after that
// raises it once.
TEST_F(TickTest, loss_of_lock_is_armed_by_four_satellites_and_told_once) {
    EXPECT_EQ(Alerts(), Texts{}) << "no position seen yet";
    gps_->Publish(Epoch(0, 15, 10, 5, 3));
    EXPECT_EQ(Alerts(), Texts{}) << "three satellites before a good position";
    gps_->Publish(Epoch(0, 15, 10, 5, 4));
    EXPECT_EQ(Alerts(), Texts{});
    gps_->Publish(Epoch(0, 15, 10, 5, 3));
    EXPECT_EQ(Alerts(), Texts{L"Loss of lock.\nPlease initialize."});
    // Recovery is silent but arms the alert again, which is why the drop to 2 is told although the
    // drop to 3 was told before.
    gps_->Publish(Epoch(0, 15, 10, 5, 9));
    EXPECT_EQ(Alerts(), Texts{});
    gps_->Publish(Epoch(0, 15, 10, 5, 2));
    EXPECT_EQ(Alerts(), Texts{L"Loss of lock.\nPlease initialize."});
}

TEST_F(TickTest, raw_data_failure_stops_recording_with_the_message_of_its_storage) {
    Fix(0);
    struct Case {
        int configType, roverStorage, baseStorage;
        const wchar_t* text;
    };
    // The storage setting of the other role always has the opposite value, so reading the wrong
    // one would give the wrong text. In the first row type 1 takes the rover's 0 and gets the
    // memory text; in the last, type 0 takes the base's 1 and gets the card text.
    const Case cases[] = {
        {1, 0, 1, L"Cannot record raw data.\nPlease check if there is enough free memory available."},
        {1, 1, 0,
         L"Cannot record raw data.\nPlease check if storage card is installed and there is enough free "
         L"memory available."},
        {0, 0, 1,
         L"Cannot record raw data.\nPlease check if storage card is installed and there is enough free "
         L"memory available."},
    };
    for (const Case& c : cases) {
        app_.ConfigType = c.configType;
        app_.RawDataStorage = c.roverStorage;
        app_.BaseRawDataStorage = c.baseStorage;
        app_.RecRawData = true;
        // Each case needs an alert that has not been told yet; without the reset the message of
        // the case before could silence this one.
        doc_->ResetRawDataAlert();
        gps_->recordingStopped = true;
        EXPECT_EQ(Alerts(), Texts{c.text});
        // The tick also switches the recording setting off, so the application no longer asks for
        // raw data after the failure.
        EXPECT_FALSE(app_.RecRawData);
        gps_->recordingStopped = false;
    }
}

TEST_F(TickTest, initialisation_ends_at_a_fix_after_an_unfixed_one) {
    struct Case {
        int model;
        std::vector<int> fixes;
        int completedAt; // index into fixes, -1 for never
        Sent sent;
    };
    // Fix code 5 ends the initialisation, but only once another code has been seen. In the second
    // row the 5 at index 0 is ignored, the 4 at index 1 counts as unfixed and the 5 at index 2
    // completes. The commands sent at the end depend on the model: 4 also gets the array mode, 9
    // only the dynamics.
    const Case cases[] = {
        {4, {4, 4, 5, 5}, 2, {"SetArrayMode 0", "SetDynamics 8"}},
        {4, {5, 4, 5}, 2, {"SetArrayMode 0", "SetDynamics 8"}}, // already fixed: must lose the fix first
        {9, {1, 5}, 1, {"SetDynamics 8"}},
        {10, {5, 5, 5}, -1, {}},
    };
    for (const Case& c : cases) {
        gps_->model = c.model;
        gps_->ClearSent();
        doc_->initialisationMonitoring = true;
        // A true value left from an earlier case would let the last row, which is fixed
        // throughout, complete at index 0.
        doc_->initialisationSeenUnfixed = false;
        int completedAt = -1;
        ui::MessageBoxRecorder boxes;
        for (size_t i = 0; i < c.fixes.size(); ++i) {
            gps_->Publish(Epoch(0, 15, 10, c.fixes[i]));
            doc_->CheckInitialisationEnd();
            // The first box marks the epoch of completion. Later epochs still run, as the second 5
            // of the first row does, to show that no further box follows.
            if (!boxes.Calls().empty() && completedAt < 0)
                completedAt = static_cast<int>(i);
        }
        EXPECT_EQ(completedAt, c.completedAt) << c.model;
        EXPECT_EQ(gps_->Sent(), c.sent) << c.model;
        EXPECT_LE(boxes.Calls().size(), 1u);
        // The row that never completes shows no box, so there is no text to compare.
        if (!boxes.Calls().empty()) {
            EXPECT_EQ(boxes.LastText(), L"Initialization completed.");
        }
    }
}

TEST_F(TickTest, fix_changes_are_spoken_when_the_voice_is_free) {
    RecordingVoice& voice = UseVoice();
    app_.EnableVoiceGuidance = true;
    // Four changes give three phrases: 5 says 107, 0 says nothing, 5 says 107 again and 4 says
    // 106. The silent 0 still counts as a change, or the second 5 would not be spoken.
    for (int fix : {5, 0, 5, 4}) {
        gps_->Publish(Epoch(0, 15, 10, fix));
        doc_->AnnounceFixChange();
    }
    EXPECT_EQ(voice.said, (std::vector<std::string>{"phrase 107", "phrase 107", "phrase 106"}));
    voice.said.clear();
    // A change that meets a busy voice is put off, not lost: the same call says it once the voice
    // is free, with no new epoch published.
    voice.speaking = true;
    gps_->Publish(Epoch(0, 15, 10, 1));
    doc_->AnnounceFixChange();
    EXPECT_TRUE(voice.said.empty());
    voice.speaking = false;
    doc_->AnnounceFixChange();
    EXPECT_EQ(voice.said, std::vector<std::string>{"phrase 103"});
}

// The view's panels as the window draws them: the status panel shows its satellite, the stakeout
// and navigation panels speak their guidance with the voice switched on and keep quiet with it off.
TEST_F(TickTest, the_stakeout_and_navigation_panels_speak_their_guidance) {
    RecordingVoice& voice = UseVoice();
    CKVBView view;
    // The view is a local object while the document belongs to the fixture, so it has to be
    // removed again at the end of the test before it is destroyed.
    doc_->AddView(view);
    ASSERT_TRUE(view.Create(nullptr, {0, 0, 240, 320}));
    view.OnInitialUpdate();
    Fix(0);
    EXPECT_EQ(view.Icons().Count(), 10);
    const gdi::Bitmap shown = view.Grab();
    int satellite = 0;
    // Counts the pixels of one exact blue in the top left corner, 30 wide and 40 high; a threshold
    // instead of an exact count leaves the shape of the icon free.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            satellite += shown.GetPixel(x, y) == gdi::Rgb(0, 64, 192);
    EXPECT_GT(satellite, 10) << "the status panel's satellite, left of the satellite count";
    // The target 3 m north of the position on the equator: north is the earth's axis there.
    doc_->stakeoutActive = 1;
    GeodeticToEcef(0.0, 15.0, 10.0, doc_->targetEcef[0], doc_->targetEcef[1], doc_->targetEcef[2]);
    doc_->targetEcef[2] += 3.0;
    // Guidance is driven by painting: each grab draws the panels once and so makes one guidance
    // call.
    auto draw = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            view.Grab();
    };
    using Said = std::vector<std::string>;
    for (bool on : {false, true}) {
        app_.EnableVoiceGuidance = on;
        voice.said.clear();
        // Fifteen draws make one round of the pacing counter, so exactly one announcement is due
        // with the voice on. The target differs only along the axis, hence east 0.0 and north 3.0.
        draw(15);
        EXPECT_EQ(voice.said, on ? Said{"offsets 0 0.0 3.0"} : Said{}) << "stakeout, voice " << on;
    }
    // Go To a point about 5.5 km east: a quarter turn from the course north.
    doc_->stakeoutActive = 0;
    doc_->navigating = 1;
    doc_->Target().SetOrigin(0.0, 15.05);
    Fix(1);
    voice.said.clear();
    draw(15);
    // A target to the right of the course gives phrase 102, as a positive turn does in the next
    // test. The distance is not yet due after 15 draws.
    EXPECT_EQ(voice.said, Said{"phrase 102"}) << "navigation";
    doc_->RemoveView(view);
}

TEST_F(TickTest, guidance_is_paced_by_one_counter) {
    RecordingVoice& voice = UseVoice();
    auto offsetsAfter15 = [&](double east, double north) {
        voice.said.clear();
        for (int i = 0; i < 15; ++i)
            doc_->SpeakStakeoutOffsets(east, north, false);
        return voice.said;
    };
    using Said = std::vector<std::string>;
    // Only one offset is spoken and the other is passed as zero: of 100.5 and 3 it is the larger,
    // east, and of -2 and 2, equal in size, it is north. An offset of 150 is too far for any
    // announcement.
    EXPECT_EQ(offsetsAfter15(100.5, 3), Said{"offsets 0 100.5 0.0"});
    EXPECT_EQ(offsetsAfter15(150, 3), Said{});
    EXPECT_EQ(offsetsAfter15(-2, 2), Said{"offsets 0 0.0 2.0"});

    struct Case {
        double distance, turn;
        Said said; // at calls 15 and 91
    };
    // The rows sit on the limits. A turn of 10 is spoken and 9.9 is not, and its sign picks the
    // phrase. A distance of 100 stays in unit 0, while 100.1 is divided by 1000 and passed with
    // unit 3 and the flag false.
    const Case cases[] = {
        {50, 10, {"phrase 102", "value 0 50.0000 1"}},
        {50, -30, {"phrase 101", "value 0 50.0000 1"}},
        {100, 9.9, {"value 0 100.0000 1"}},
        {100.1, 0, {"value 3 0.1001 0"}},
    };
    for (const Case& c : cases) {
        voice.said.clear();
        for (int i = 0; i < 91; ++i)
            doc_->SpeakNavigation(c.distance, c.turn);
        // At call 90 (a multiple of 15) the turn again, then the distance at 91.
        Said expected;
        // In 91 calls the turn falls due at 15, 30, 45, 60, 75 and 90, hence six copies. The
        // distance comes in a second loop because it is spoken last.
        for (const std::string& s : c.said)
            if (s.rfind("phrase", 0) == 0)
                expected.insert(expected.end(), 6, s);
        for (const std::string& s : c.said)
            if (s.rfind("value", 0) == 0)
                expected.push_back(s);
        EXPECT_EQ(voice.said, expected) << c.distance << " " << c.turn;
    }
}

TEST_F(TickTest, a_locator_reading_becomes_an_averaged_point_and_other_readings_are_consumed) {
    const std::wstring job = L"\\My Documents\\site.map";
    auto map = std::make_unique<MapFile>();
    // The map is saved before it becomes the job, so the job has a real file when the reading
    // needs a layer.
    ASSERT_EQ(map->Save(job), 1);
    doc_->SetJobMap(std::move(map), CKVBDoc::kMapJob);
    doc_->SetPathName(job);
    Fix(0);
    app_.AveragingTime = 1;
    LocatorData reading;
    std::wcscpy(reading.name, L"Marker");
    reading.count = 1;
    std::wcscpy(reading.entries[0].label, L"Depth");
    std::wcscpy(reading.entries[0].value, L"1.25");
    int systemForms = 0;
    // Answers the coordinate system form with OK and counts it; returning false leaves other
    // dialogs unhandled here.
    otherForm = [&](ui::Dialog& shown) {
        if (dynamic_cast<CCoordinateSystemDlg*>(&shown) == nullptr)
            return false;
        ++systemForms;
        shown.PressButton(ui::IdOk);
        return true;
    };
    // Both devices have a reading waiting in the same tick, but only one averaging and one stored
    // point may come of it.
    doc_->Marker().Publish(reading);
    doc_->CableLocator1().Publish(reading);
    averagingWalk = {1};
    std::vector<unsigned> beeps;
    ui::ScopedBeepHook beepHook([&](unsigned type) { beeps.push_back(type); });
    doc_->ProcessLocatorRecords();
    EXPECT_EQ(beeps, std::vector<unsigned>{ui::MbIconInformation}) << "the asterisk for the stored point";
    EXPECT_EQ(systemForms, 1) << "a job without layers asks for its coordinate system";
    EXPECT_EQ(averagings, 1);
    // This must hold before layer 0 is fetched and cast below.
    ASSERT_EQ(doc_->GetJobMap().GetVectorLayerCount(), 1);
    auto* layer = static_cast<VectorLayer*>(doc_->GetJobMap().GetVectorLayer(0));
    EXPECT_EQ(layer->GetStorage()->GetFeatureCount(), 1);
    MapPoint stored;
    ASSERT_EQ(layer->GetStorage()->GetPoint(0, stored), 1);
    // The tolerance is far below the 0.00005 degrees between the mean and the starting longitude
    // of 15, so storing the first epoch alone would fail.
    EXPECT_NEAR(stored.x, 15.00005, 1e-9) << "the mean of the two epochs";
    // The cable locator's reading of the same tick was consumed.
    doc_->ProcessLocatorRecords();
    EXPECT_EQ(averagings, 1);
    EXPECT_EQ(layer->GetStorage()->GetFeatureCount(), 1);
}

// Every job kind stores a reading: in a layer of its own kind where it holds more layers (a map
// file's shapefile, a drawing layer), beside its file as a shapefile where it does not (one CSV
// file, a database whose schema stays). A layer that cannot be made is told once, not per tick.
TEST_F(TickTest, locator_readings_are_stored_in_every_job_kind_and_a_failure_is_told_once) {
    const LocatorData cable = FirstReading<Rd8000Protocol>("rd8000.txt");
    const LocatorData marker = FirstReading<MarkerLocatorProtocol>("marker.txt");
    ASSERT_GT(cable.count, 4);
    ASSERT_STREQ(marker.name, L"Gas"); // "HL,0001,20250114,2,Gas"
    ASSERT_STREQ(marker.entries[0].value, L"1.25 m"); // "01,02,Depth :  1.25 m"
    ASSERT_TRUE(doc_->CoordSystem().SetWkt(frame_testing::kUtm33, false));
    const std::string axfScripts = std::string(VELTRA_SOURCE_ROOT) + "/app/storage/axf/tests/data/job.sql";
    const struct {
        const wchar_t* job;
        int kind;
        const wchar_t* besideFile; // the shapefile of the layer, when it is one
    } cases[] = {
        {L"walk.map", CKVBDoc::kMapJob, L"walk_loc.shp"},
        {L"walk.csv", CKVBDoc::kSurveyJob, L"walk_loc.shp"},
        {L"walkshp.shp", CKVBDoc::kSurveyShapeJob, L"walkshp_loc.shp"},
        {L"walk.dxf", CKVBDoc::kDxfJob, nullptr},
        {L"walk.axf", CKVBDoc::kAxfJob, L"walk_loc.shp"},
    };
    otherForm = [](ui::Dialog& shown) {
        if (dynamic_cast<CCoordinateSystemDlg*>(&shown) == nullptr)
            return false;
        shown.PressButton(ui::IdOk);
        return true;
    };
    app_.AveragingTime = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.job, c.job + std::wcslen(c.job)));
        const std::wstring path = std::wstring(L"\\My Documents\\") + c.job;
        // The job is made through the document's own factory, so the path's extension goes through
        // the same choice of map type as in the application.
        std::unique_ptr<Map> map = CKVBDoc::CreateJobMap(path, 1);
        ASSERT_NE(map, nullptr);
        map->SetCoordinateSystem(doc_->CoordSystem().GetWkt());
        // This kind is not saved from an empty map: the sqlite3 tool builds the database from the
        // SQL script, and the map then opens it. The host must have that tool on its path.
        if (c.kind == CKVBDoc::kAxfJob) {
            std::string host;
            ASSERT_TRUE(files::ToHostPath(path, host));
            // The quotes keep the blank in "My Documents" from splitting the path into two
            // arguments.
            const std::string command = "sqlite3 -batch '" + host + "' < '" + axfScripts + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
            ASSERT_EQ(map->Open(path), 1);
        } else if (c.kind != CKVBDoc::kDxfJob) {
            ASSERT_EQ(map->Save(path), 1);
        }
        doc_->SetJobMap(std::move(map), c.kind);
        doc_->SetPathName(path);
        // A job may already have layers of its own, so the new ones are counted and indexed from
        // here.
        const int layersBefore = doc_->GetJobMap().GetVectorLayerCount();
        ui::MessageBoxRecorder boxes;
        // The order matters: the cable reading makes the first new layer and the marker reading
        // the second, as the loop over k below expects. Pointers are used so that the address
        // tells which device publishes.
        for (const LocatorData* reading : {&cable, &marker}) {
            averagingWalk = {1};
            if (reading == &cable)
                doc_->CableLocator1().Publish(*reading);
            else
                doc_->Marker().Publish(*reading);
            doc_->ProcessLocatorRecords();
        }
        EXPECT_TRUE(boxes.Calls().empty()) << (boxes.Calls().empty() ? "" : "told: ") << boxes.LastText();
        ASSERT_EQ(doc_->GetJobMap().GetVectorLayerCount(), layersBefore + 2);
        const std::wstring title(c.job, std::wcschr(c.job, L'.'));
        for (int k = 0; k < 2; ++k) {
            const LocatorData& reading = k == 0 ? cable : marker;
            auto* layer = static_cast<VectorLayer*>(doc_->GetJobMap().GetVectorLayer(layersBefore + k));
            // The cable layer is named after the job, "walk.map" giving "walk_loc", while the
            // marker layer takes the name carried in the reading itself.
            EXPECT_EQ(layer->GetName(), k == 0 ? title + L"_loc" : std::wstring(L"Gas"));
            ASSERT_EQ(layer->GetStorage()->GetFeatureCount(), 1);
            AttributeValues stored = {};
            ASSERT_TRUE(layer->GetStorage()->ReadAttributes(0, stored, nullptr));
            // Entry j of the reading must be in field j of the feature, unit text included.
            for (int j = 0; j < reading.count; ++j)
                EXPECT_EQ(std::wstring(stored[j].text), reading.entries[j].value) << k << " entry " << j;
        }
        // The drawing keeps both layers inside itself, so there is no file to look for or to
        // delete.
        if (c.besideFile != nullptr) {
            EXPECT_TRUE(files::PathExists(std::wstring(L"\\My Documents\\") + c.besideFile));
            EXPECT_TRUE(files::PathExists(L"\\My Documents\\Gas.shp"));
            // The next job makes its layers afresh.
            for (const std::wstring& name : {std::wstring(c.besideFile), std::wstring(L"Gas.shp")})
                for (const wchar_t* extension : {L".shp", L".shx", L".dbf", L".prj"})
                    files::DeleteFile(ReplaceExtension(L"\\My Documents\\" + name, extension));
        }
    }

    // A marker block whose name is no file name makes no layer: told on the first tick only.
    LocatorData odd = marker;
    std::wcscpy(odd.name, L"..\\Gas");
    ui::MessageBoxRecorder boxes;
    averagingWalk = {1};
    const int layers = doc_->GetJobMap().GetVectorLayerCount();
    // Readings are consumed by each tick, so the bad one is published again every time; three
    // failures must still give a single box.
    for (int tick = 0; tick < 3; ++tick) {
        doc_->Marker().Publish(odd);
        doc_->ProcessLocatorRecords();
    }
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(doc_->GetJobMap().GetVectorLayerCount(), layers);
}

} // namespace
