// The options sheet's own pages: survey mode and type with their interlocks, the stakeout
// tolerances shown in the sheet's current linear unit, and voice guidance. Each keeps plain fields
// that the Options command fills before the sheet runs and reads after OK; a page never shown
// keeps what it was given.
#pragma once

#include "app/forms/stakeout_precision_units.h"
#include "platform/ui/combo_box.h"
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

class CUnitsPage : public ui::PropertyPage {
public:
    // `hideArea`: the area label and list are hidden and the list stays empty.
    explicit CUnitsPage(bool hideArea = false);
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    // The linear unit the page holds now: the list's choice once the page is made, else the field.
    int CurrentLinearUnit() const;

    int linearUnit = 0; // 0 km/m, 1 mi/ft, 2 mi/US ft
    int areaUnit = 0;
    int angleFormat = 1; // 0 decimal degrees, 1 degrees, minutes and seconds

private:
    bool hideArea_;
    ui::ComboBox linear_, area_, angle_;
};

class CViewPage : public ui::PropertyPage {
public:
    CViewPage();
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    int mapOrientation = 0; // 0 north up, 1 course up
    bool courseUpAllowed = true;
    // Carried through by controls the template keeps hidden.
    int extendedGpsStatus = 1;
    int showAltitude = 1;
    // The GPX track of the receiver's positions, written while the program runs.
    int recordGpx = 0;

private:
    ui::ComboBox gnssStatus_;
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
