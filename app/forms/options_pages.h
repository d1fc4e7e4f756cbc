// The options sheet's own pages: survey mode and type with their interlocks, the stakeout
// tolerances shown in the sheet's current linear unit, and voice guidance. Each keeps plain fields
// that the Options command fills before the sheet runs and reads after OK; a page never shown
// keeps what it was given.
#pragma once

#include "app/forms/stakeout_precision_units.h"
#include "platform/ui/edit.h"
#include "platform/ui/property_sheet.h"

#include <functional>

class CSurveyPage : public ui::PropertyPage {
public:
    CSurveyPage();
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    int surveyMode = 1; // 0 real-time, 1 post-processing
    int surveyType = 0; // 0 static, 1 stop-and-go, 2 continuous
    bool continuousAllowed = true;
    bool postProcessingAllowed = true;

private:
    // Static needs post-processing: each choice of one side enables or disables the other.
    void Interlock();
};

class CStakeoutPrecisions : public ui::PropertyPage {
public:
    CStakeoutPrecisions();
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    // Metres outside the page; `shownUnit` is the unit the edits show meanwhile.
    StakeoutValues values;
    // The linear unit in force when the page shows (the sheet's Units page as it stands); unset:
    // `distUnits`.
    std::function<int()> unitInForce;
    int distUnits = 0;

private:
    void ShowUnitLabels();
    ui::Edit edits_[3];
};

class CVoiceSettingsPage : public ui::PropertyPage {
public:
    CVoiceSettingsPage();
    void DoDataExchange(ui::DataExchange& dx) override;

    int enabled = 0;
};
