// The forms of the Log command: the logging sheet (name, description, attributes, survey options,
// offsets and the antenna), the averaging form of a stop-and-go point or vertex, and the static
// occupation form. Each is a stand-in until its own layout comes: it shows its caption with OK and
// Cancel, OK hands its inputs back as its outputs, and the two occupation forms end with OK by
// themselves once their seconds are up, so that a Log runs through.
#pragma once

#include "app/map/attribute_value.h"
#include "platform/ui/dialog.h"

#include <functional>
#include <string>

class FileMenuAttribute;
class TruPulse;
class VectorLayer;

class CSurveyLogSheet : public ui::Dialog {
public:
    CSurveyLogSheet(int surveyMode, int surveyType, int jobKind, ui::Window* parent = nullptr);

    const int surveyMode, surveyType, jobKind;
    VectorLayer* layer = nullptr;
    AttributeValues values{}; // all slots of a shapefile job's feature
    std::wstring name, description;
    FileMenuAttribute* featureCodes = nullptr;
    bool storeFixedOnly = false;
    double antennaHeight = 0; // display distance unit
    bool vertical = true;     // the height was measured vertically (not on the slant)
    std::wstring antennaName;
    double antennaRadius = 0; // metres, of the antenna page's selected antenna
    double antennaVerticalOffset = 0;
    bool isExternalGps = false;
    int timeOnPoint = 0;
    int logMode = 0;
    int logTimeInterval = 0;
    int logDistInterval = 0;
    std::wstring distanceUnitName;
    int distUnits = 0;
    TruPulse* rangeFinder = nullptr; // the offset pages' rangefinder; null when none is set up
    // Offsets: a point's azimuth (degrees) and distance, a line's side and distance (display unit).
    double pointOffsetAzimuth = 0, pointOffsetDistance = 0;
    int lineOffsetSide = 0;
    double lineOffsetDistance = 0;
};

// Averages for `seconds` while the position processor collects; `remaining` is what was left when
// the form closed (0 when it ran out).
class CSurveyLoggingDlg : public ui::Dialog {
public:
    CSurveyLoggingDlg(const std::wstring& caption, int seconds, const std::wstring& pointName,
                      ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnTimer(int id) override;

    const int seconds;
    const std::wstring pointName; // shown for survey jobs; empty otherwise
    int remaining;
};

// Runs a static occupation of `seconds`; `onTick` runs every second while it is open (the status
// alerts); `elapsed` is the seconds the occupation lasted.
class CStaticSurveyDlg : public ui::Dialog {
public:
    explicit CStaticSurveyDlg(int seconds, std::function<void()> onTick = {}, ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnTimer(int id) override;

    const int seconds;
    int elapsed = 0;

private:
    std::function<void()> onTick_;
};

// The averaging form of a locator reading's point: the same run as the averaging form above.
class CAveragingDlg : public CSurveyLoggingDlg {
public:
    explicit CAveragingDlg(int secs, ui::Window* parent = nullptr) : CSurveyLoggingDlg(L"Averaging", secs, L"", parent) {}
};
