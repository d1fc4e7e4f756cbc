// CAveragingDlg ("Averaging"): the countdown of the averaged point of an external device's reading,
// with the live fix and its quality. "Attributes" edits the feature meanwhile; "Stop" asks "Stop
// averaging?" and on Yes ends the averaging with what it has (IdOk); "Cancel" ends with IdCancel and
// leaves the processor alone. The run ends by itself with IdOk when no epochs are left, but not
// while the attribute editor or the stop question is open: then on a later tick.
#pragma once

#include "app/forms/averaging_counters.h"
#include "app/forms/local_pos_page.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"
#include "platform/ui/range_controls.h"

#include <functional>
#include <string>

class CAveragingDlg : public ui::Dialog {
public:
    // `editAttributes` opens the feature form of the point being taken.
    CAveragingDlg(AveragingCounters& averaging, LocalPositionSource& document, std::function<void()> editAttributes,
                  ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnTimer(int id) override;

    // The texts of the fix; all nine values empty without a valid position.
    void FillTexts();

    int totalSeconds = 0; // set by the caller
    int remaining = 0;
    std::wstring countdown;
    std::wstring firstValue, secondValue, firstLabel, secondLabel;
    std::wstring altitude, satellites, pdop, status, hrms, vrms, age;
    int fixStatus = 0;

private:
    void AskStop();
    void EditAttributes();

    AveragingCounters& averaging_;
    LocalPositionSource& document_;
    std::function<void()> editAttributes_;
    std::wstring format_;
    ui::ProgressBar progress_;
    gdi::Font boldFont_;
    bool attributesOpen_ = false;
    bool stopAsked_ = false;
};
