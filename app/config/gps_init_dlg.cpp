/*
 * Collects an approximate position with a local date and time, starting from the device clock and
 * a zero position. The numbers and the date pass through the data exchange, while latitude and
 * longitude are parsed from their own edits in OnOK. The caller reads the members after the dialog
 * ends with OK. The input panel is opened at the start and closed on both ways out.
 */
#include "app/config/gps_init_dlg.h"

#include "app/config/gps_week.h"
#include "app/forms/calendar_dlg.h"
#include "app/forms/geo_coordinate_text.h"
#include "app/forms/input_panel_switch.h"
#include "app/forms/logging_resources.h"
#include "app/forms/ole_date.h"
#include "platform/text/format.h"
#include "platform/time/device_clock.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <cwchar>

namespace {
// Whole seconds, no leading zeros: the texts read as 0.
constexpr const wchar_t* kZeroLatitude = L" 0\u00b0 0' 0\" N";
constexpr const wchar_t* kZeroLongitude = L" 0\u00b0 0' 0\" E";

// Day, month, year is the order TypedTimeToGpsWeek scans: 5 March 2024 gives "05.03.2024".
std::wstring DateText(int day, int month, int year) {
    return text::Format(L"%02d.%02d.%02d", day, month, year);
}
} // namespace

bool TypedTimeToGpsWeek(const std::wstring& date, int hour, int minute, int second, int& week, double& secondsOfWeek) {
    int day = 0, month = 0, year = 0;
    if (std::swscanf(date.c_str(), L"%d.%d.%d", &day, &month, &year) != 3)
        return false;
    devclock::SystemTime local;
    local.year = static_cast<std::uint16_t>(year);
    local.month = static_cast<std::uint16_t>(month);
    local.day = static_cast<std::uint16_t>(day);
    local.hour = static_cast<std::uint16_t>(hour);
    local.minute = static_cast<std::uint16_t>(minute);
    local.second = static_cast<std::uint16_t>(second);
    devclock::FileTime localTime = 0, utcTime = 0;
    devclock::SystemTime utc;
    // The year is tested as typed, because the 16-bit field would turn 67560 into 2024. The local
    // time then goes through UTC, since GPS weeks are counted from a UTC date here.
    if (year < 1601 || year > 30827 || !devclock::SystemTimeToFileTime(local, localTime) ||
        !devclock::LocalFileTimeToFileTime(localTime, utcTime) || !devclock::FileTimeToSystemTime(utcTime, utc))
        return false;
    // For 7 January 1980, 01:00:00 UTC, this gives week 0 and 90000 seconds: one day and one hour.
    GpsWeekFromDate(utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second, week, secondsOfWeek);
    return true;
}

CGpsInitDlg::CGpsInitDlg(GpsCom* driver, ui::Window* parent) : ui::Dialog(IDD_GPS_INIT, parent), receiver(driver) {
    OnCommand(IDC_INIT_PICK_DATE, [this] { PickDate(); });
}

// Latitude and longitude are absent here because OnOK parses them itself.
void CGpsInitDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    ui::DdxText(dx, IDC_INIT_ALTITUDE, altitude);
    ui::DdxText(dx, IDC_INIT_HOUR, hour);
    ui::DdvMinMax(dx, hour, 0, 23);
    ui::DdxText(dx, IDC_INIT_MINUTE, minute);
    ui::DdvMinMax(dx, minute, 0, 59);
    ui::DdxText(dx, IDC_INIT_SECOND, second);
    ui::DdvMinMax(dx, second, 0, 59);
    ui::DdxText(dx, IDC_INIT_DATE, date);
    ui::DdxText(dx, IDC_INIT_ALTITUDE_UNIT, unitLabel);
}

bool CGpsInitDlg::OnInitDialog() {
    const devclock::SystemTime now = devclock::GetLocalTime();
    // Date and time are set before the base call, as nothing after it copies them to the fields.
    date = DateText(now.day, now.month, now.year);
    hour = now.hour;
    minute = now.minute;
    second = now.second;
    ui::Dialog::OnInitDialog();
    // 9.75 points are 13 pixels at 96 dpi. By GDI convention the minus sign asks for character
    // height, and 700 is bold.
    buttonFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {static_cast<int>(IDC_INIT_PICK_DATE), static_cast<int>(ui::IdOk), static_cast<int>(ui::IdCancel)})
        if (ui::Control* button = Item(id))
            button->SetFont(buttonFont_);
    Attach(IDC_INIT_LATITUDE, latitudeEdit_);
    Attach(IDC_INIT_LONGITUDE, longitudeEdit_);
    latitudeEdit_.SetText(kZeroLatitude);
    longitudeEdit_.SetText(kZeroLongitude);
    ShowInputPanel(true);
    return true;
}

void CGpsInitDlg::PickDate() {
    CCalendarDlg calendar(this);
    const devclock::SystemTime today = devclock::GetLocalTime();
    double start = 0;
    // The calendar opens on today, even when the field holds another date.
    OleDateFromParts(OleDateParts{today.year, today.month, today.day, 0, 0, 0}, start);
    calendar.SetDate(start);
    if (calendar.DoModal() != ui::IdOk)
        return;
    OleDateParts picked;
    if (!OleDateToParts(calendar.GetDate(), picked))
        return;
    // The control is updated along with the member, because UpdateData(true) in OnOK reads the
    // field back.
    date = DateText(picked.day, picked.month, picked.year);
    if (ui::Control* field = Item(IDC_INIT_DATE))
        field->SetText(date);
}

void CGpsInitDlg::OnOK() {
    if (!UpdateData(true))
        return;
    // Latitude is parsed first and may already have changed when the longitude fails, so the
    // members count only after an OK.
    if (!ParseLatLonText(latitudeEdit_.GetText(), latitude, L'N', L'S', 1) ||
        !ParseLatLonText(longitudeEdit_.GetText(), longitude, L'E', L'W', 1)) {
        ui::MessageBoxById(IDS_INITIALIZATION_ERROR);
        OnCancel();
        return;
    }
    // No receiver command carries the time: it is worked out as the receiver would take it, and
    // left there.
    int week = 0;
    double secondsOfWeek = 0;
    TypedTimeToGpsWeek(date, hour, minute, second, week, secondsOfWeek);
    ShowInputPanel(false);
    EndDialog(ui::IdOk);
}

void CGpsInitDlg::OnCancel() {
    ShowInputPanel(false);
    ui::Dialog::OnCancel();
}
