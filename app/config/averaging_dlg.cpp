/*
 * Shows a running average as a countdown with the live fix, driven by a one-second timer. Each
 * tick takes the epochs left from the shared counters, has NextCountdown work out the seconds,
 * refreshes the text members and pushes them to the controls through UpdateData. Two flags, set
 * while the attribute editor or the stop question is open, hold back the automatic end, because
 * ticks can arrive while either is up.
 */
#include "app/config/averaging_dlg.h"

#include "app/forms/logging_resources.h"
#include "platform/text/format.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace {
constexpr int kSecondTimer = 1;

// The job coordinates are formatted with a blank in place of each direction letter; this removes
// those blanks before the unit is appended.
std::wstring WithoutBlanks(std::wstring text) {
    text.erase(std::remove(text.begin(), text.end(), L' '), text.end());
    return text;
}
} // namespace

CAveragingDlg::CAveragingDlg(AveragingCounters& averaging, LocalPositionSource& document,
                             std::function<void()> editAttributes, ui::Window* parent)
    : ui::Dialog(IDD_AVERAGING, parent), averaging_(averaging), document_(document),
      editAttributes_(std::move(editAttributes)) {
    OnCommand(ID_AVG_STOP, [this] { AskStop(); });
    OnCommand(ID_AVG_ATTRIBUTES, [this] { EditAttributes(); });
    FillTexts();
}

void CAveragingDlg::FillTexts() {
    const bool geographic = document_.IsGeographic();
    firstLabel = ui::LoadString(geographic ? IDS_LATITUDE : IDS_EASTING) + L":";
    secondLabel = ui::LoadString(geographic ? IDS_LONGITUDE : IDS_NORTHING) + L":";
    double x = 0, y = 0, z = 0;
    GpsPositionRecord record;
    // The fix is requested only once the position is known to be valid. On failure the labels set
    // above stay and fixStatus keeps its last value; only the nine texts are cleared.
    if (!document_.IsPositionValid() || !document_.GetCurrentFix(x, y, z, record)) {
        for (std::wstring* value :
             {&firstValue, &secondValue, &altitude, &satellites, &pdop, &status, &hrms, &vrms, &age})
            value->clear();
        return;
    }
    const std::wstring unit = document_.ShortUnitLabel();
    // Job units in one metre. At 3.28084 units to the metre a coordinate of 328.084 becomes 100 m
    // in `display`, and only then the display unit. The hrms and vrms values below are already
    // metres and skip the division.
    const double perMetre = document_.MetresToLinearUnit(1);
    const auto display = [&](double jobValue) { return document_.MetresToDistUnits(jobValue / perMetre); };
    if (geographic) {
        firstValue = document_.FormatGeoAngle(y, L'N', L'S');
        secondValue = document_.FormatGeoAngle(x, L'E', L'W');
    } else {
        firstValue = WithoutBlanks(document_.FormatDirectedDistance(display(x), L' ', L' ')) + unit;
        secondValue = WithoutBlanks(document_.FormatDirectedDistance(display(y), L' ', L' ')) + unit;
    }
    altitude = text::Format(L"%.3lf %ls", display(z), unit.c_str());
    satellites = text::Format(L"%d", record.satellitesUsed);
    pdop = text::Format(L"%.1f", record.pdop);
    // Indexed by fix status. Entry 0 is a filler that is not looked up, since a status outside 1
    // to 5 gives an empty text.
    static const int kStatus[6] = {
        0, IDS_SOURCE_AUTONOMOUS, IDS_SOURCE_SDGPS, IDS_SOURCE_DGPS, IDS_SOURCE_FLOAT, IDS_SOURCE_FIXED};
    fixStatus = record.fixStatus;
    status = fixStatus >= 1 && fixStatus <= 5 ? ui::LoadString(kStatus[fixStatus]) : L"";
    hrms = text::Format(L"%.3f %ls", document_.MetresToDistUnits(record.hrms), unit.c_str());
    vrms = text::Format(L"%.3f %ls", document_.MetresToDistUnits(record.vrms), unit.c_str());
    age = record.correctionAge >= 1 ? text::Format(L"%d %ls", record.correctionAge, ui::LoadString(IDS_SEC).c_str())
                                    : L"-";
}

void CAveragingDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    ui::DdxControl(dx, IDC_AVG_PROGRESS, progress_);
    ui::DdxText(dx, IDC_AVG_COUNTDOWN, countdown);
    ui::DdxText(dx, IDC_AVG_FIRST_LABEL, firstLabel);
    ui::DdxText(dx, IDC_AVG_FIRST, firstValue);
    ui::DdxText(dx, IDC_AVG_SECOND_LABEL, secondLabel);
    ui::DdxText(dx, IDC_AVG_SECOND, secondValue);
    ui::DdxText(dx, IDC_AVG_ALTITUDE, altitude);
    ui::DdxText(dx, IDC_AVG_SATELLITES, satellites);
    ui::DdxText(dx, IDC_AVG_PDOP, pdop);
    ui::DdxText(dx, IDC_AVG_STATUS, status);
    ui::DdxText(dx, IDC_AVG_AGE, age);
    ui::DdxText(dx, IDC_AVG_HRMS, hrms);
    ui::DdxText(dx, IDC_AVG_VRMS, vrms);
}

bool CAveragingDlg::OnInitDialog() {
    format_ = ui::LoadString(IDS_SECONDS_REMAINING);
    remaining = totalSeconds;
    countdown = text::Format(format_.c_str(), totalSeconds);
    ui::Dialog::OnInitDialog();
    // A negative height asks GDI for the character height rather than the cell height: 9.75 points
    // at 96 dpi are 13 pixels. The font is a member so that it lasts as long as the controls that
    // use it.
    boldFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {static_cast<int>(ui::IdCancel), static_cast<int>(IDC_AVG_TITLE)})
        if (ui::Control* control = Item(id))
            control->SetFont(boldFont_);
    SetSoftKeys(IDM_AVERAGING);
    // progress_ is bound in DoDataExchange, so it is usable only after the base call above. With
    // 10 seconds the range is 0 to 9: 10 remaining puts the bar at 0, 1 remaining at 9, so it is
    // full in the last second.
    progress_.SetRange(0, totalSeconds - 1);
    progress_.SetPos(0);
    SetTimer(kSecondTimer, 1000);
    return true;
}

void CAveragingDlg::OnTimer(int id) {
    if (id != kSecondTimer || IsEnded())
        return;
    const CountdownStep step = NextCountdown(averaging_.EpochsLeft(), averaging_.EpochsPerSecond(), remaining);
    remaining = step.remaining;
    if (step.done) {
        // Ending now would close this dialog underneath the open editor or question. The timer
        // keeps running, so the first tick after both flags are clear gets here again and ends the
        // run.
        if (attributesOpen_ || stopAsked_)
            return; // closes on a later tick
        KillTimer(kSecondTimer);
        EndDialog(ui::IdOk);
        return;
    }
    FillTexts();
    countdown = text::Format(format_.c_str(), remaining);
    progress_.SetPos(totalSeconds - remaining);
    UpdateData(false);
}

void CAveragingDlg::AskStop() {
    stopAsked_ = true;
    const int answer = ui::MessageBoxById(IDS_STOP_AVERAGING, ui::MbYesNo | ui::MbIconQuestion);
    stopAsked_ = false;
    // The dialog is checked again because it may have ended while the question was open. After a
    // No the timer simply carries on.
    if (answer != ui::IdYes || IsEnded())
        return;
    // The epochs still due are dropped before the dialog closes, and the caller gets the same IdOk
    // as after a full run.
    averaging_.ClearEpochs();
    KillTimer(kSecondTimer);
    EndDialog(ui::IdOk);
}

void CAveragingDlg::EditAttributes() {
    attributesOpen_ = true;
    // An empty std::function would throw when called, so without an editor the command does
    // nothing.
    if (editAttributes_)
        editAttributes_();
    attributesOpen_ = false;
}
