// The forms of the Log command: the logging sheet (name, description, attributes, survey options,
// offsets and the antenna), a stand-in until its own layout comes: it shows its caption with OK and
// Cancel, and OK hands its inputs back as its outputs. The occupation forms are their own.
#pragma once

#include "app/forms/static_survey_dlg.h"
#include "app/forms/survey_logging_dlg.h"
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
