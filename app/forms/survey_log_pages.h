// The pages of the logging sheet: the site id and description, the occupation time of a point, the
// logging interval of a line, the offsets of a point and of a line, and "Store FIXED only". Each
// keeps its fields for the document, which fills them before the sheet runs and reads them after
// OK; a page that was never shown keeps what it was given. With the large keyboard on, a tap on a
// page's text field opens the keyboard instead (one guard per page class).
#pragma once

#include "app/devices/tru_pulse_data.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/property_sheet.h"

#include <functional>
#include <string>

class MenuAttribute;

// The rangefinder's newest shot: false when there is none since the last one taken.
using RangeFinderReader = std::function<bool(TruPulseData&)>;

class CSurveyAttributePage : public ui::PropertyPage {
public:
    CSurveyAttributePage();
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    MenuAttribute* featureCodes = nullptr; // the description's list; may be null
    std::wstring siteId;
    ui::ComboBox descriptionBox;
    std::wstring description;

private:
    ui::Edit siteEdit_;
    static bool keyboardOpen_;
};

class CTimeOnPointPage : public ui::PropertyPage {
public:
    CTimeOnPointPage();
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    int timeOnPoint = 0; // seconds, 1 to 3600

private:
    ui::Edit timeEdit_;
    static bool keyboardOpen_;
};

class CLoggingIntervalPage : public ui::PropertyPage {
public:
    CLoggingIntervalPage();
    void DoDataExchange(ui::DataExchange& dx) override;

    int logMode = 0;          // 0 by time, 1 by distance
    int timeInterval = 1;     // seconds, 1 to 60
    int distanceInterval = 1; // short distance unit, 1 to 100
    std::wstring unitLabel = L"m";
};

// What the two offset pages share: the distance, the rangefinder button and the hidden vertical
// offset. The distance of a rangefinder shot is in metres, shown in the distance unit.
class OffsetPage : public ui::PropertyPage {
public:
    RangeFinderReader rangeFinder; // empty without a rangefinder: no button
    double distance = 0;           // horizontal, in the short distance unit
    std::wstring unitLabel = L"m";
    int distanceUnit = 0; // DistUnits: 0 metres, 1 international feet, 2 US survey feet
    int showVerticalOffset = 0;
    double verticalOffset = 0;
    std::wstring verticalUnitLabel = L"m";

    // Metres to the distance unit.
    static double DisplayFactor(int distanceUnit);

protected:
    OffsetPage(int templateId, double maximumDistance);
    void ExchangeDistance(ui::DataExchange& dx);
    // The button's font and what is hidden, after the controls are filled.
    void PrepareControls();
    // A new horizontal-and-azimuth shot with a known distance unit: its distance into distance and,
    // when it has one in degrees and bearing is given, its azimuth into *bearing. False (with "No
    // rangefinder measurement.") and both left as typed otherwise.
    bool ReadShot(double* bearing);
    bool OpenKeyboard(const ui::InputEvent& event, bool& keyboardOpen, ui::Edit* extra);

    ui::Edit distanceEdit_, verticalEdit_;

private:
    double maximumDistance_;
    gdi::Font buttonFont_;
};

class CPointOffsetPage : public OffsetPage {
public:
    CPointOffsetPage();
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateInput(const ui::InputEvent& event) override;
    void ReadRangeFinder();

    // The current course in degrees, when there is a fix; the bearing starts from it.
    std::function<bool(double&)> course;
    double bearing = 0; // degrees, 0 to 360

private:
    ui::Edit bearingEdit_;
    static bool keyboardOpen_;
};

class CLineOffsetPage : public OffsetPage {
public:
    CLineOffsetPage();
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateInput(const ui::InputEvent& event) override;
    void ReadRangeFinder();

    int direction = 0; // 0 left, 1 right
    ui::ComboBox directionBox;

private:
    static bool keyboardOpen_;
};

class CSurveyLogAdvancedPage : public ui::PropertyPage {
public:
    CSurveyLogAdvancedPage();
    void DoDataExchange(ui::DataExchange& dx) override;

    int storeFixedOnly = 0;
};
