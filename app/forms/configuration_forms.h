// The options sheet, a stand-in until its own pages come: it shows its caption with OK and Cancel,
// and OK hands back the values its caller gave it (a test or a page edits them first).
#pragma once

#include "app/frame/app_settings.h"
#include "platform/ui/dialog.h"

#include <string>
#include <vector>

class GpsCom;
class JobCoordSystem;
class MapFile;
class Map;
class FileMenuAttribute;
class TruPulse;

// One entry of the options' external-devices page.
struct ExternalDeviceEntry {
    std::wstring name; // "LTI Rangefinder"
    std::wstring port;
};

// "Options": survey type and mode, units, map and status display, the e-compass, stakeout
// tolerances, external devices, voice guidance and GPX recording.
class CSurveyOptionsSheet : public ui::Dialog {
public:
    CSurveyOptionsSheet(GpsCom* receiver, const std::wstring& caption, ui::Window* parent = nullptr);

    GpsCom* const receiver;
    int receiverKind = 0;
    int surveyMode = 0, surveyType = 0;
    bool offerPostProcessing = true;
    bool offerContinuous = true;
    FileMenuAttribute* featureCodes = nullptr;
    int distUnits = 0;
    MapFile* backgroundMap = nullptr;
    int backgroundFlag = 0;
    int mapOrientation = 0;
    bool offerOrientation = true;
    int extendedGpsStatus = 1;
    int showAltitude = 1;
    bool useECompass = false;
    double stakeoutHRMS = 0, stakeoutVRMS = 0, stakeoutTolerance = 0;
    TruPulse* rangeFinder = nullptr;
    std::vector<ExternalDeviceEntry> devices;
    bool enableVoiceGuidance = false;
    int recGpx = 0;
};
