/*
 * Counts down an occupation on a one-second timer and ends with IdOk when it is complete. The tick
 * only triggers a refresh: NextCountdown works out the remaining time from the averaging counters'
 * epochs, and the text and bar follow it.
 */
#include "app/forms/survey_logging_dlg.h"

#include "app/forms/logging_resources.h"
#include "platform/text/format.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

namespace {
constexpr int kSecondTimer = 1;
}

CSurveyLoggingDlg::CSurveyLoggingDlg(AveragingCounters& averaging, ui::Window* parent)
    : ui::Dialog(IDD_SURVEY_LOGGING, parent), averaging_(averaging) {}

void CSurveyLoggingDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    ui::DdxControl(dx, IDC_LOG_PROGRESS, progress_);
    ui::DdxText(dx, IDC_LOG_SITE, site);
    ui::DdxText(dx, IDC_LOG_COUNTDOWN, countdown);
}

bool CSurveyLoggingDlg::OnInitDialog() {
    format_ = ui::LoadString(IDS_SECONDS_REMAINING);
    remaining = totalSeconds;
    // Set before the base call so that the first exchange already shows the full time.
    countdown = text::Format(format_.c_str(), remaining);
    ui::Dialog::OnInitDialog();
    RemoveTitleOk();
    buttonFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    if (ui::Control* stop = Item(ui::IdCancel))
        stop->SetFont(buttonFont_);
    // With 10 seconds the range is 0 to 9: 9 remaining gives position 1, and 1 remaining gives 9,
    // a full bar.
    progress_.SetRange(0, totalSeconds - 1);
    progress_.SetPos(0);
    SetTimer(kSecondTimer, 1000);
    if (!title.empty())
        if (ui::Control* line = Item(IDC_LOG_TITLE))
            line->SetText(title);
    if (site.empty())
        if (ui::Control* label = Item(IDC_LOG_SITE_LABEL))
            label->Hide();
    return true;
}

void CSurveyLoggingDlg::OnTimer(int id) {
    // A tick that arrives after the dialog has ended must not end it again.
    if (id != kSecondTimer || IsEnded())
        return;
    const CountdownStep step = NextCountdown(averaging_.EpochsLeft(), averaging_.EpochsPerSecond(), remaining);
    remaining = step.remaining;
    if (step.done) {
        KillTimer(kSecondTimer);
        EndDialog(ui::IdOk);
        return;
    }
    countdown = text::Format(format_.c_str(), remaining);
    progress_.SetPos(totalSeconds - remaining);
    UpdateData(false);
}
