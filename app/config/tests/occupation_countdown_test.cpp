// The occupation countdowns offscreen: the logging countdown and the locator point's averaging form,
// ticked by hand over counters the test sets, and run for real over the position thread.
#include "app/config/averaging_dlg.h"
#include "app/config/gps_init_dlg.h"
#include "app/forms/logging_resources.h"
#include "app/forms/survey_logging_dlg.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Loads the embedded resources once before the first test, because the dialogs below take their
// controls and texts from them.
class ProgramResources : public ::testing::Environment {
    void SetUp() override { ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv")); }
};
// The initialiser runs before main, so the environment is registered by the time the tests start.
// GoogleTest owns the object and deletes it.
const auto* const kResources = ::testing::AddGlobalTestEnvironment(new ProgramResources);

// Counters that a test sets by hand between ticks. `cleared` counts the calls of ClearEpochs,
// which tells a deliberate clear from a count that ran down to 0 by itself.
struct SetCounters : AveragingCounters {
    std::atomic<int> left{0}, rate{1};
    int cleared = 0;
    int EpochsLeft() override { return left.load(); }
    int EpochsPerSecond() override { return rate.load(); }
    void ClearEpochs() override {
        ++cleared;
        left.store(0);
    }
};

// A missing control gives a text that no expectation uses, so the test fails with a readable
// message instead of following a null pointer.
std::wstring TextOf(ui::Dialog& dialog, int id) {
    ui::Control* control = dialog.Item(id);
    return control != nullptr ? control->GetText() : L"<none>";
}

// -1 marks a missing bar and differs from the positions the tests expect.
int ProgressOf(ui::Dialog& dialog, int id) {
    auto* bar = dialog.ItemAs<ui::ProgressBar>(id);
    return bar != nullptr ? bar->GetPos() : -1;
}

TEST(Countdown, seconds_left_from_epochs_and_rate) {
    // Seconds are epochs divided by rate, cut to whole: 14 epochs at 5 a second give 2. When the
    // division gives 0 but epochs are left, the previous value stays, so {1, 5, 1} still shows 1.
    // `done` depends on the epochs alone and comes at 0 or below.
    struct Case {
        int left, rate, previous;
        CountdownStep expected;
    } cases[] = {
        {5, 1, 5, {5, false}},  {4, 1, 5, {4, false}}, {14, 5, 4, {2, false}}, // 2.8 s: whole seconds
        {3, 5, 2, {2, false}},  {1, 5, 1, {1, false}},                         // 0.6 and 0.2 s keep the last
        {0, 5, 1, {0, true}},   {-2, 1, 3, {0, true}}, {3, 0, 9, {3, false}},
        {3, -4, 9, {3, false}}, {0, 0, 9, {0, true}}, // a rate of 0 or less counts as 1
    };
    for (const Case& c : cases) {
        const CountdownStep step = NextCountdown(c.left, c.rate, c.previous);
        EXPECT_EQ(step.remaining, c.expected.remaining) << c.left << "/" << c.rate;
        EXPECT_EQ(step.done, c.expected.done) << c.left << "/" << c.rate;
    }
}

// Runs the logging countdown of `total` seconds: before each tick the counter takes the next value
// of `epochs`; the countdown text after each tick is collected. Stops with "Stop" when the epochs
// run out before the dialog ends.
struct LoggingRun {
    int result = 0, remaining = 0;
    std::vector<std::wstring> texts;
    std::vector<int> progress;
    std::wstring first;
    int rangeMax = 0;
};

// The hook runs once the dialog is up and drives it by calling OnTimer directly, so no real
// seconds pass. The counter starts at total times rate, for example 10 epochs for 2 seconds at 5
// Hz.
LoggingRun RunLogging(int total, int rate, const std::vector<int>& epochs, const std::wstring& site = L"") {
    SetCounters counters;
    counters.rate = rate;
    counters.left = total * rate;
    CSurveyLoggingDlg dialog(counters);
    dialog.totalSeconds = total;
    dialog.site = site;
    LoggingRun run;
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        run.first = TextOf(dialog, IDC_LOG_COUNTDOWN);
        run.rangeMax = dialog.ItemAs<ui::ProgressBar>(IDC_LOG_PROGRESS)->GetRangeMax();
        for (int left : epochs) {
            counters.left = left;
            dialog.OnTimer(1);
            // The tick that ends the dialog adds no text or progress, so five epoch values that
            // run out leave four entries in each list.
            if (dialog.IsEnded())
                return;
            run.texts.push_back(TextOf(dialog, IDC_LOG_COUNTDOWN));
            run.progress.push_back(ProgressOf(dialog, IDC_LOG_PROGRESS));
        }
        // Reached only when the epochs given did not end the dialog, so a result of IdCancel means
        // it was still open after the last tick.
        dialog.PressButton(ui::IdCancel);
    });
    run.result = dialog.DoModal();
    run.remaining = dialog.remaining;
    return run;
}

TEST(SurveyLoggingDlg, counts_down_to_ok_or_stops_with_the_seconds_left) {
    // Five seconds at 1 Hz run out.
    LoggingRun done = RunLogging(5, 1, {4, 3, 2, 1, 0});
    EXPECT_EQ(done.first, L"5 seconds remaining");
    // The bar's range is one less than the seconds: with 5 seconds the ticks at 4, 3, 2 and 1 left
    // move it to 1, 2, 3 and 4, which is full just before the dialog closes.
    EXPECT_EQ(done.rangeMax, 4);
    EXPECT_EQ(done.result, ui::IdOk);
    EXPECT_EQ(done.remaining, 0);
    EXPECT_EQ(done.texts, (std::vector<std::wstring>{L"4 seconds remaining", L"3 seconds remaining",
                                                     L"2 seconds remaining", L"1 seconds remaining"}));
    EXPECT_EQ(done.progress, (std::vector<int>{1, 2, 3, 4}));

    // Stopped after 2 of 5 seconds.
    LoggingRun stopped = RunLogging(5, 1, {4, 3});
    EXPECT_EQ(stopped.result, ui::IdCancel);
    EXPECT_EQ(stopped.remaining, 3);

    // At 5 Hz, 3 epochs left is 0.6 s: the count stays at 1 and the dialog open until none is left.
    LoggingRun fraction = RunLogging(2, 5, {7, 3, 1});
    // 7 epochs at 5 Hz are 1.4 s and show as 1. The next two values, 0.6 s and 0.2 s, would cut to
    // 0 and therefore keep the 1.
    EXPECT_EQ(fraction.texts,
              (std::vector<std::wstring>{L"1 seconds remaining", L"1 seconds remaining", L"1 seconds remaining"}));
    EXPECT_EQ(fraction.result, ui::IdCancel) << "still open after 0.2 s";
    EXPECT_EQ(RunLogging(2, 5, {7, 3, 0}).result, ui::IdOk);

    // A rate of 0 counts as 1, so the epochs left still end the run.
    LoggingRun noRate = RunLogging(3, 0, {2, 0});
    // Each epoch is taken as one second here, so 2 left reads as 2 seconds and 0 left ends the run
    // with OK.
    EXPECT_EQ(noRate.texts, std::vector<std::wstring>{L"2 seconds remaining"});
    EXPECT_EQ(noRate.result, ui::IdOk);
}

TEST(SurveyLoggingDlg, title_and_site_lines) {
    SetCounters counters;
    counters.left = 3;
    // An empty site must hide its label as well as leave its text blank, and an empty title must
    // leave the default "Logging..." in place.
    for (const std::wstring site : {L"", L"P12"}) {
        CSurveyLoggingDlg dialog(counters);
        dialog.totalSeconds = 3;
        dialog.site = site;
        dialog.title = site.empty() ? L"" : L"Initializing...";
        ui::ScopedModalHook hook([&](ui::Dialog&) {
            EXPECT_EQ(dialog.Item(IDC_LOG_SITE_LABEL)->IsVisible(), !site.empty());
            EXPECT_EQ(TextOf(dialog, IDC_LOG_SITE), site);
            EXPECT_EQ(TextOf(dialog, IDC_LOG_TITLE), site.empty() ? L"Logging..." : L"Initializing...");
            dialog.PressButton(ui::IdCancel);
        });
        dialog.DoModal();
    }
}

// A job in metres; the fix's record and validity set by the test.
class MetreJob : public LocalPositionSource {
public:
    bool valid = true, geographic = false;
    GpsPositionRecord record;
    bool IsPositionValid() override { return valid; }
    // For a geographic job x is the longitude and y the latitude, while the dialog lists the
    // latitude first. The record is handed out even when the fix is invalid, so blank texts in
    // that case come from the dialog heeding the validity and not from missing data.
    bool GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& r) override {
        x = geographic ? 15.5 : 500123.25;
        y = geographic ? 48.25 : -20.5;
        z = 101.125;
        r = record;
        return valid;
    }
    bool IsGeographic() override { return geographic; }
    // Both conversions return the metres unchanged, so the expected texts can be read straight
    // from the record's values.
    double MetresToLinearUnit(double m) override { return m; }
    double MetresToDistUnits(double m) override { return m; }
    std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t) override {
        return text::Format(L"%.2f%lc", degrees, positive);
    }
    // Puts the letter in front of the number. The projected coordinates expected below, such as
    // "-20.500m", have no letter and so do not come from this format.
    std::wstring FormatDirectedDistance(double v, wchar_t p, wchar_t) override {
        return text::Format(L"%lc %.3lf", p, v);
    }
    std::wstring ShortUnitLabel() override { return L"m"; }
};

TEST(AveragingDlg, texts_of_the_fix) {
    MetreJob job;
    SetCounters counters;
    job.record.satellitesUsed = 9;
    job.record.pdop = 1.75f;
    job.record.hrms = 0.0125f;
    job.record.vrms = 0.5f;
    // A correction age of 0 reads as "-" and not as "0 sec". Fix status 7 has no name and gives an
    // empty text, while the coordinates still show. Without a valid position the values go blank
    // but the label stays.
    struct Case {
        bool valid, geographic;
        int fix, age;
        const wchar_t *first, *second, *firstLabel, *status, *ageText;
    } cases[] = {
        {true, false, 5, 2, L"500123.250m", L"-20.500m", L"Easting:", L"FIXED", L"2 sec"},
        {true, true, 1, 0, L"48.25N", L"15.50E", L"Latitude:", L"Autonomous", L"-"},
        {true, false, 2, 1, L"500123.250m", L"-20.500m", L"Easting:", L"SDGPS", L"1 sec"},
        {true, false, 7, 0, L"500123.250m", L"-20.500m", L"Easting:", L"", L"-"},
        {false, false, 5, 2, L"", L"", L"Easting:", L"", L""},
    };
    for (const Case& c : cases) {
        job.valid = c.valid;
        job.geographic = c.geographic;
        job.record.fixStatus = c.fix;
        job.record.correctionAge = c.age;
        // The constructor fills the texts, so the job must be set up before this line. The dialog
        // is never shown; its members are read directly.
        CAveragingDlg dialog(counters, job, {});
        EXPECT_EQ(dialog.firstValue, c.first);
        EXPECT_EQ(dialog.secondValue, c.second);
        EXPECT_EQ(dialog.firstLabel, c.firstLabel);
        EXPECT_EQ(dialog.status, c.status);
        EXPECT_EQ(dialog.age, c.ageText);
        EXPECT_EQ(dialog.altitude, c.valid ? L"101.125 m" : L"");
        EXPECT_EQ(dialog.satellites, c.valid ? L"9" : L"");
        // The values are rounded, not cut: a pdop of 1.75 reads 1.8 and an hrms of 0.0125 reads
        // 0.013.
        EXPECT_EQ(dialog.pdop, c.valid ? L"1.8" : L"");
        EXPECT_EQ(dialog.hrms, c.valid ? L"0.013 m" : L"");
        EXPECT_EQ(dialog.vrms, c.valid ? L"0.500 m" : L"");
    }
}

TEST(AveragingDlg, closing_waits_for_the_editor_and_the_stop_question) {
    MetreJob job;
    // Running out and answering Yes both end with IdOk, so `cleared` is what tells them apart.
    // `rangeMax` is 9 because the bar spans the 10 seconds less one.
    struct Case {
        const char* what;
        int stopAnswer; // 0: "Stop" not pressed
        bool editWhenDue, cancel;
        int result, cleared, rangeMax;
    } cases[] = {
        {"runs out", 0, false, false, ui::IdOk, 0, 9},
        {"runs out under the attribute editor", 0, true, false, ui::IdOk, 0, 9},
        {"stop, No", ui::IdNo, false, false, ui::IdOk, 0, 9},
        {"stop, Yes", ui::IdYes, false, false, ui::IdOk, 1, 9},
        {"cancel", 0, false, true, ui::IdCancel, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCounters counters;
        counters.left = 10;
        // Both flags start as true and are expected to be false, so a callback that was never
        // called fails the test too.
        bool endedInsideEditor = true;
        bool endedAfterStopQuestion = true;
        std::vector<std::wstring> asked;
        // The editor callback is handed to the constructor, before there is a dialog to tick, so
        // it reaches the dialog through this pointer, set right afterwards.
        CAveragingDlg* running = nullptr;
        CAveragingDlg dialog(counters, job, [&] {
            // The time runs out while the editor is open: the dialog stays.
            counters.left = 0;
            running->OnTimer(1);
            endedInsideEditor = running->IsEnded();
        });
        running = &dialog;
        dialog.totalSeconds = 10;
        // Stands for the user at the message box. The tick inside it finds no epochs left, and the
        // dialog must stay open until the question has been answered.
        ui::ScopedMessageBoxHook answers([&](const ui::MessageBoxCall& call) {
            asked.push_back(call.text);
            counters.left = 0; // the time runs out while the question shows
            running->OnTimer(1);
            endedAfterStopQuestion = running->IsEnded();
            return c.stopAnswer;
        });
        ui::ScopedModalHook hook([&](ui::Dialog&) {
            EXPECT_EQ(dialog.ItemAs<ui::ProgressBar>(IDC_AVG_PROGRESS)->GetRangeMax(), c.rangeMax);
            EXPECT_EQ(TextOf(dialog, IDC_AVG_COUNTDOWN), L"10 seconds remaining");
            counters.left = 6;
            dialog.OnTimer(1);
            EXPECT_EQ(TextOf(dialog, IDC_AVG_COUNTDOWN), L"6 seconds remaining");
            EXPECT_EQ(ProgressOf(dialog, IDC_AVG_PROGRESS), 4);
            if (c.cancel) {
                dialog.PressButton(ui::IdCancel);
                return;
            }
            // The Right key asks the stop question. Yes clears the counter and ends the dialog
            // once the question returns; No goes back to the countdown.
            if (c.stopAnswer != 0) {
                dialog.SoftKeys()->Press(ui::SoftKey::Right);
                EXPECT_EQ(asked, std::vector<std::wstring>{L"Stop averaging?"});
                EXPECT_FALSE(endedAfterStopQuestion);
                if (dialog.IsEnded())
                    return;
                // The question's hook left the counter at 0, so it is set to 3 again before the
                // next tick; otherwise that tick would end the dialog and hide whether No resumes.
                counters.left = 3;
                dialog.OnTimer(1);
                EXPECT_FALSE(dialog.IsEnded()) << "No keeps the countdown running";
                EXPECT_EQ(TextOf(dialog, IDC_AVG_COUNTDOWN), L"3 seconds remaining");
            }
            // The Left key runs the editor callback, whose tick at 0 must not close the dialog.
            // The tick after it returns does.
            if (c.editWhenDue) {
                dialog.SoftKeys()->Press(ui::SoftKey::Left);
                EXPECT_FALSE(endedInsideEditor);
            }
            // Ends the cases that are still open by letting the time run out with neither editor
            // nor question in the way.
            counters.left = 0;
            dialog.OnTimer(1);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(counters.cleared, c.cleared);
        if (c.cancel) {
            EXPECT_EQ(counters.left.load(), 6) << "Cancel leaves the processor alone";
        }
    }
}

} // namespace

namespace {

TEST(OccupationPictures, logging_averaging_and_initialisation) {
    SetCounters counters;
    // 50 epochs at 5 a second match the 10 seconds given to both countdown forms, which share
    // these counters.
    counters.rate = 5;
    counters.left = 5 * 10;
    MetreJob job;
    job.record.fixStatus = 4;
    job.record.satellitesUsed = 14;
    job.record.pdop = 1.6f;
    job.record.hrms = 0.021f;
    job.record.vrms = 0.034f;
    job.record.correctionAge = 2;
    CSurveyLoggingDlg logging(counters);
    logging.totalSeconds = 10;
    logging.site = L"P12";
    CAveragingDlg averaging(counters, job, {});
    averaging.totalSeconds = 10;
    CGpsInitDlg init(nullptr);
    // The casts give the three list entries one common type, without which the loop's list could
    // not be deduced.
    for (ui::Dialog* dialog :
         {static_cast<ui::Dialog*>(&logging), static_cast<ui::Dialog*>(&averaging), static_cast<ui::Dialog*>(&init)}) {
        const std::string name = dialog == &logging     ? "logging_countdown"
                                 : dialog == &averaging ? "averaging"
                                                        : "gps_init";
        ui::ScopedModalHook hook([&](ui::Dialog&) {
            // 32 epochs at 5 a second are 6.4 s, so the countdown in the pictures stands at 6
            // seconds, partway through.
            counters.left = 5 * 6 + 2;
            dialog->OnTimer(1);
            // Lets the events raised by the tick be handled before the picture is taken.
            ui::ProcessEvents(50);
            EXPECT_TRUE(dialog->GrabToPng(std::string(VELTRA_BINARY_ROOT "/") + name + ".png"));
            dialog->EndDialog(ui::IdCancel);
        });
        dialog->DoModal();
    }
}

} // namespace
