// CSurveyLoggingDlg ("Logging..."): the countdown of a timed averaging (a stop-and-go point, the
// point of Pause, the bar and known-point initialisations). Each second it reads the processor's
// epochs still to collect and its rate; it ends with IdOk when none are left, or with IdCancel from
// "Stop", `remaining` then holding the seconds that were still to go.
#pragma once

#include "app/forms/averaging_counters.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"
#include "platform/ui/range_controls.h"

#include <string>

class CSurveyLoggingDlg : public ui::Dialog {
public:
    explicit CSurveyLoggingDlg(AveragingCounters& averaging, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnTimer(int id) override;

    std::wstring title;   // replaces "Logging..." when not empty
    std::wstring site;    // the point name; the "Site:" label goes when empty
    int totalSeconds = 0; // set by the caller
    int remaining = 0;    // read by the caller after the run
    std::wstring countdown;

private:
    AveragingCounters& averaging_;
    std::wstring format_;
    ui::ProgressBar progress_;
    gdi::Font buttonFont_;
};
