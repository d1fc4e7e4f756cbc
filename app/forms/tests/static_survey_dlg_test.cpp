// The static occupation form offscreen over a scripted receiver: the current-file tries, the range
// and elapsed time, the raw-data path, the spoken range and the end when recording stops.
#include "app/devices/text_to_speech.h"
#include "app/forms/logging_resources.h"
#include "app/forms/static_survey_dlg.h"
#include "platform/text/format.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Loads the program's resources once before the first test, since the forms build their controls
// from them.
class ProgramResources : public ::testing::Environment {
    void SetUp() override { ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv")); }
};
// Registered while globals are initialised, which is before the tests run. GoogleTest takes
// ownership of the object and deletes it.
const auto* const kResources = ::testing::AddGlobalTestEnvironment(new ProgramResources);

struct ObiReply {
    bool ok;
    float range;
    int seconds;
};

// A receiver that plays back scripted answers, so a test decides what the form sees at each query.
// The scripts must be set before the form opens, because it queries while it starts.
class ScriptedReceiver : public GpsCom {
public:
    int GetReceiverKind() override { return 2; }
    void SetReceiverKind(int) override {}
    // Each query takes the next answer; past the end the last one repeats. nullptr: unanswered.
    std::vector<const wchar_t*> fileAnswers{L""};
    int fileQueries = 0;
    bool QueryCurrentFile(std::wstring& name) override {
        // The index stops at the last answer while the counter goes on, so the count shows how
        // often the form really asked. The list must hold at least one entry, or size() - 1 would
        // wrap around.
        const wchar_t* answer = fileAnswers[std::min<std::size_t>(fileQueries++, fileAnswers.size() - 1)];
        if (answer == nullptr)
            return false;
        name = answer;
        // Only an answered query changes the name that GetCurrentFileName reports.
        currentFile = answer;
        return true;
    }
    std::wstring currentFile;
    bool GetCurrentFileName(std::wstring& name) override {
        name = currentFile;
        return true;
    }
    std::deque<ObiReply> obi;
    bool GetObiStatus(float& range, int& seconds) override {
        if (obi.empty())
            return false;
        // Copied before the entry is removed. The last reply stays in the queue and is repeated,
        // and an empty queue means no status at all.
        const ObiReply reply = obi.front();
        if (obi.size() > 1)
            obi.pop_front();
        range = reply.range;
        seconds = reply.seconds;
        return reply.ok;
    }
    bool GetPosition(GpsPositionRecord& record) override {
        record.satellitesUsed = 11;
        record.pdop = 1.44f;
        return true;
    }
};

// Writes down what would be spoken as unit, value and whole flag, for instance "3 1.0 0". Stops go
// into the same list, so the order of stopping and speaking can be checked.
class RecordingVoice : public TextToSpeech {
public:
    bool speaking = false;
    std::vector<std::string> said;
    bool IsSpeaking() override { return speaking; }
    bool SpeakValue(int unit, double value, bool whole) override {
        said.push_back(text::Format("%d %.1f %d", unit, value, whole ? 1 : 0));
        return true;
    }
    void Stop() override { said.push_back("stop"); }
};

// Stands in for the program around the form. Its flags are plain members, so a test can change
// them while the form is open.
class Document : public StaticOccupationSource {
public:
    ScriptedReceiver receiver;
    RecordingVoice voice;
    bool external = false, recording = true, guidance = true;
    int alerts = 0;
    GpsCom* Receiver() override { return &receiver; }
    TextToSpeech& Voice() override { return voice; }
    bool IsExternalGps() override { return external; }
    bool RecordingRawData() override { return recording; }
    bool VoiceGuidance() override { return guidance; }
    double MetresToLongDistUnits(double metres) override { return metres / 1000.0; }
    int LongUnitCode() override { return 3; }
    std::wstring LongUnitLabel() override { return L"km"; }
    void CheckStatusAlerts() override { ++alerts; }
};

std::wstring TextOf(ui::Dialog& dialog, int id) {
    ui::Control* control = dialog.Item(id);
    return control != nullptr ? control->GetText() : L"<none>";
}

TEST(StaticSurveyDlg, elapsed_time_is_not_wrapped_at_a_day) {
    const struct {
        int seconds;
        const wchar_t* text;
    } cases[] = {{0, L"00:00:00"}, {3725, L"01:02:05"}, {86399, L"23:59:59"}, {360000, L"100:00:00"}};
    // Hours simply go on counting: 3725 s is 1 h, 2 min and 5 s, and 360000 s is 100 h.
    for (const auto& c : cases)
        EXPECT_EQ(FormatElapsed(c.seconds), c.text);
}

TEST(StaticSurveyDlg, current_file_tries_stop_at_a_name_or_an_unanswered_query) {
    // An empty name is asked for again, up to ten times, while an unanswered query ends the tries
    // at once, so late.dat is never reached. In a path, the first part is the location, the last
    // the file and a part between them the folder; without one the folder reads None.
    const struct {
        std::vector<const wchar_t*> answers;
        int queries;
        const wchar_t *file, *folder, *location;
    } cases[] = {
        {{L""}, 10, L"", L"None", L""},
        {{nullptr}, 1, L"", L"None", L""},
        {{L"", L"", L"\\SD Card\\Survey\\0001.dat"}, 3, L"0001.dat", L"Survey", L"SD Card"},
        {{L"", nullptr, L"\\SD\\late.dat"}, 2, L"", L"None", L""},
        {{L"\\Disk\\0002.dat"}, 1, L"0002.dat", L"None", L"Disk"},
    };
    for (const auto& c : cases) {
        Document document;
        document.receiver.fileAnswers = c.answers;
        CStaticSurveyDlg dialog(document, L"P1");
        ui::ScopedModalHook hook([&](ui::Dialog&) {
            EXPECT_EQ(TextOf(dialog, IDC_STATIC_FILE), c.file);
            EXPECT_EQ(TextOf(dialog, IDC_STATIC_FOLDER), c.folder);
            EXPECT_EQ(TextOf(dialog, IDC_STATIC_LOCATION), c.location);
            dialog.PressButton(ui::IdOk);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IdOk);
        // Checked after the form has closed, so it covers its whole life, not just the start.
        EXPECT_EQ(document.receiver.fileQueries, c.queries);
    }
}

TEST(StaticSurveyDlg, range_and_time_each_second_spoken_when_changed_and_the_voice_idle) {
    Document document;
    document.receiver.fileAnswers = {L"\\SD\\Jobs\\A.dat"};
    // The first reply is used up when the form opens and each timer tick takes the next one. The
    // fourth is a failed query, whose zeros must not be shown.
    document.receiver.obi = {{true, 1.0f, 60}, {true, 1.0f, 61}, {true, 1.26f, 62}, {false, 0, 0}, {true, 2.0f, 3725}};
    CStaticSurveyDlg dialog(document, L"P7");
    struct Step {
        bool speaking;
        const wchar_t *range, *elapsed;
        std::vector<std::string> said; // after the step
    };
    // The list of spoken texts keeps growing, so each step gives everything said so far. A range
    // is spoken only if it changed and the voice is idle, and a stop comes first.
    const std::vector<Step> ticks = {
        {false, L"1.0 km", L"00:01:01", {"stop", "3 1.0 0"}}, // unchanged: not again
        {true, L"1.3 km", L"00:01:02", {"stop", "3 1.0 0"}},  // changed, voice busy
        {false, L"", L"", {"stop", "3 1.0 0"}},               // no status: blank
        {false, L"2.0 km", L"01:02:05", {"stop", "3 1.0 0", "stop", "3 2.0 0"}},
    };
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        EXPECT_EQ(TextOf(dialog, IDC_STATIC_SITE), L"P7");
        EXPECT_EQ(TextOf(dialog, IDC_STATIC_RANGE), L"1.0 km");
        EXPECT_EQ(TextOf(dialog, IDC_STATIC_ELAPSED), L"00:01:00");
        EXPECT_EQ(TextOf(dialog, IDC_STATIC_SATELLITES), L"11");
        EXPECT_EQ(TextOf(dialog, IDC_STATIC_PDOP), L"1.4");
        EXPECT_EQ(TextOf(dialog, IDC_STATIC_FOLDER), L"Jobs");
        for (const Step& step : ticks) {
            // Set before the tick, because the form asks the voice during the update.
            document.voice.speaking = step.speaking;
            dialog.OnTimer(1);
            EXPECT_EQ(TextOf(dialog, IDC_STATIC_RANGE), step.range);
            EXPECT_EQ(TextOf(dialog, IDC_STATIC_ELAPSED), step.elapsed);
            EXPECT_EQ(document.voice.said, step.said);
        }
        EXPECT_FLOAT_EQ(dialog.lastRange, 2.0f);
        EXPECT_EQ(dialog.elapsedSeconds, 3725);
        // Recording switched off (by a raw-data alert, say): the form ends by itself.
        document.recording = false;
        // The flag is looked at on each tick, so the form ends without a button, and DoModal still
        // returns OK.
        dialog.OnTimer(1);
        EXPECT_TRUE(dialog.IsEnded());
    });
    EXPECT_EQ(dialog.DoModal(), ui::IdOk);
    // One update at the opening, four in the loop and the one that ends the form make six.
    EXPECT_EQ(document.alerts, 6) << "the status alerts at every update";
}

TEST(StaticSurveyDlg, external_receiver_shows_no_range_time_folder_or_location) {
    // The internal receiver is run as well, to show that the same controls are visible there and
    // not hidden in both cases.
    for (bool external : {false, true}) {
        Document document;
        document.external = external;
        document.guidance = false;
        document.receiver.obi = {{true, 3.0f, 5}};
        CStaticSurveyDlg dialog(document, L"P1");
        ui::ScopedModalHook hook([&](ui::Dialog&) {
            for (int id : {IDC_STATIC_RANGE_LABEL, IDC_STATIC_RANGE, IDC_STATIC_ELAPSED_LABEL, IDC_STATIC_ELAPSED,
                           IDC_STATIC_FOLDER_LABEL, IDC_STATIC_FOLDER, IDC_STATIC_LOCATION_LABEL, IDC_STATIC_LOCATION})
                EXPECT_EQ(dialog.Item(id)->IsVisible(), !external) << id;
            for (int id : {IDC_STATIC_SITE, IDC_STATIC_SATELLITES, IDC_STATIC_PDOP, IDC_STATIC_FILE})
                EXPECT_TRUE(dialog.Item(id)->IsVisible()) << id;
            dialog.PressButton(ui::IdOk);
        });
        dialog.DoModal();
        // The list also records stops, so with guidance off the voice is not touched at all.
        EXPECT_TRUE(document.voice.said.empty()) << "no guidance, no speech";
    }
}

} // namespace

namespace {

TEST(StaticSurveyDlg, picture) {
    Document document;
    document.guidance = false;
    document.receiver.fileAnswers = {L"\\Storage Card\\Survey\\0042.dat"};
    // 4385 s is 1 h, 13 min and 5 s, so each part of the elapsed time in the picture is filled.
    document.receiver.obi = {{true, 3.4f, 4385}};
    CStaticSurveyDlg dialog(document, L"0042");
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        // Lets pending events run first, so that the controls are drawn before the picture is
        // taken.
        ui::ProcessEvents(50);
        EXPECT_TRUE(dialog.GrabToPng(VELTRA_BINARY_ROOT "/static_survey.png"));
        dialog.PressButton(ui::IdOk);
    });
    dialog.DoModal();
}

} // namespace
