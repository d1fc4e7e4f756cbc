// The receiver initialisation dialog offscreen: the zero start texts, the framework's checks, the
// error that ends it like Cancel, the date picker, and the typed local time in GPS weeks.
#include "app/config/gps_init_dlg.h"
#include "app/forms/calendar_dlg.h"
#include "app/forms/form_ids.h"
#include "app/forms/logging_resources.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/month_calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Runs CGpsInitDlg without a user and checks what the caller gets back. Initialize builds the
// dialog, and a modal hook types texts and presses buttons while DoModal runs; the outcome is
// gathered in InitRun for the tests to compare. The date test lets one hook serve both the dialog
// and the calendar it opens. The last test needs no dialog: it calls TypedTimeToGpsWeek directly
// under a fixed time zone, which it must put back because TZ belongs to the whole process.
struct InitRun {
    int result = 0;
    bool endedAfterPress = false;
    std::vector<std::wstring> messages;
    double latitude = -1, longitude = -1, altitude = -1;
};

// Types `texts` (control id, text) into the dialog and presses "Initialize".
InitRun Initialize(const std::vector<std::pair<int, std::wstring>>& texts) {
    CGpsInitDlg dialog(nullptr);
    InitRun run;
    // Both hooks capture dialog and run by reference, so they are declared after them and are
    // destroyed first.
    ui::ScopedMessageBoxHook answers([&](const ui::MessageBoxCall& call) {
        run.messages.push_back(call.text);
        return 0;
    });
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        for (const auto& [id, value] : texts)
            dialog.Item(id)->SetText(value);
        dialog.PressButton(ui::IdOk);
        // Must be read before the Cancel below, which ends the dialog in any case. It tells a
        // refusal that keeps the dialog open from an error that ends it.
        run.endedAfterPress = dialog.IsEnded();
        if (!dialog.IsEnded())
            dialog.PressButton(ui::IdCancel);
    });
    run.result = dialog.DoModal();
    run.latitude = dialog.latitude;
    run.longitude = dialog.longitude;
    run.altitude = dialog.altitude;
    return run;
}

TEST(GpsInitDlg, initialize_takes_the_position_or_refuses) {
    // With no texts typed, the dialog parses the texts it starts with.
    const InitRun zero = Initialize({});
    EXPECT_EQ(zero.result, ui::IdOk) << "the whole-second zero texts read as 0";
    EXPECT_EQ(zero.latitude, 0.0);
    EXPECT_EQ(zero.longitude, 0.0);
    EXPECT_TRUE(zero.messages.empty());

    // Latitude is 45 + 30/60 = 45.5, negated for S; longitude is 16 + 15/60 + 36/3600 = 16.26,
    // positive for E.
    const InitRun typed = Initialize({{IDC_INIT_LATITUDE, L" 45\u00b0 30' 0\" S"},
                                      {IDC_INIT_LONGITUDE, L" 16\u00b0 15' 36\" E"},
                                      {IDC_INIT_ALTITUDE, L"312.5"}});
    EXPECT_EQ(typed.result, ui::IdOk);
    EXPECT_DOUBLE_EQ(typed.latitude, -45.5);
    EXPECT_DOUBLE_EQ(typed.longitude, 16.26);
    EXPECT_DOUBLE_EQ(typed.altitude, 312.5);

    const struct {
        int id;
        const wchar_t* text;
        const wchar_t* message;
        bool ends;
    } refusals[] = {
        {IDC_INIT_HOUR, L"24", L"Please enter an integer between 0 and 23.", false},
        {IDC_INIT_MINUTE, L"60", L"Please enter an integer between 0 and 59.", false},
        {IDC_INIT_SECOND, L"-1", L"Please enter an integer between 0 and 59.", false},
        {IDC_INIT_ALTITUDE, L"high", L"Please enter a number.", false},
        {IDC_INIT_LATITUDE, L" 95\u00b0 0' 0\" N", L"Initialization error!", true},
        {IDC_INIT_LONGITUDE, L"east", L"Initialization error!", true},
    };
    // Each round changes one control and leaves the others at their start texts, so the message
    // can only come from that control.
    for (const auto& r : refusals) {
        const InitRun run = Initialize({{r.id, r.text}});
        // Comparing whole vectors also demands that exactly one message was shown.
        EXPECT_EQ(run.messages, std::vector<std::wstring>{r.message}) << r.text;
        EXPECT_EQ(run.endedAfterPress, r.ends) << r.text;
        EXPECT_EQ(run.result, ui::IdCancel) << r.text << ": no position for the caller";
    }
}

TEST(GpsInitDlg, picked_date_is_shown_day_first) {
    CGpsInitDlg dialog(nullptr);
    std::wstring shown;
    // Pressing the pick button opens the calendar inside this call, so the hook is entered a
    // second time with the calendar as its form. The cast tells the two apart, and the early
    // return keeps the nested call from pressing the pick button again.
    ui::ScopedModalHook hook([&](ui::Dialog& form) {
        if (auto* calendar = dynamic_cast<CCalendarDlg*>(&form)) {
            calendar->ItemAs<ui::MonthCalendar>(IDC_CALENDAR_MONTH)->PickByUser(ui::Date{2012, 3, 1});
            calendar->PressButton(ui::IdOk);
            return;
        }
        dialog.PressButton(IDC_INIT_PICK_DATE);
        shown = dialog.Item(IDC_INIT_DATE)->GetText();
        dialog.PressButton(ui::IdCancel);
    });
    dialog.DoModal();
    EXPECT_EQ(shown, L"01.03.2012");
}

TEST(GpsInitDlg, typed_local_time_in_gps_weeks) {
    const char* saved = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv; after that, saved
    // serves only as a null test.
    const std::string previous = saved != nullptr ? saved : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    const struct {
        const wchar_t* date;
        int hour, minute, second;
        bool ok;
        int week;
        double secondsOfWeek;
    } cases[] = {
        {L"06.01.1980", 1, 0, 0, true, 0, 0},           // 00:00 UTC: the start of week 0
        {L"13.01.1980", 0, 59, 59, true, 0, 604799},    // 23:59:59 UTC on Saturday 12 January
        {L"01.03.2012", 13, 30, 5, true, 1677, 390605}, // Thursday 12:30:05 UTC
        {L"01.07.2012", 2, 0, 0, true, 1695, 0},        // summer time: 00:00 UTC on Sunday
        {L"1.3.12", 0, 0, 0, false, 0, 0},              // the year 12: no file time
        {L"March 1st", 0, 0, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        int week = 0;
        double seconds = 0;
        const bool ok = TypedTimeToGpsWeek(c.date, c.hour, c.minute, c.second, week, seconds);
        EXPECT_EQ(ok, c.ok) << c.date;
        // The zeros in the refused rows are fillers and are not compared.
        if (ok) {
            EXPECT_EQ(week, c.week) << c.date;
            EXPECT_DOUBLE_EQ(seconds, c.secondsOfWeek) << c.date;
        }
    }
    // An unset TZ and an empty one mean different zones, so a variable that was absent is removed
    // again.
    if (saved != nullptr)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
