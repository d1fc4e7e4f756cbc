// CSurveyOptionsSheet ("Options"): survey type and mode, units, feature codes, the background map,
// map orientation and GPX recording, the e-compass, stakeout tolerances, external devices, voice guidance and the
// keyboard, one page each. The Options command sets the plain fields below before the sheet runs;
// the pages are filled from them when the sheet is made, and on OK the fields are taken back from
// the pages (a page never shown hands back what it was given).
#pragma once

#include "app/config/external_devices_page.h"
#include "app/devices/e_compass_page.h"
#include "app/forms/feature_codes_page.h"
#include "app/forms/keyboard_settings_page.h"
#include "app/forms/layers_page.h"
#include "app/forms/options_pages.h"
#include "platform/ui/property_sheet.h"

#include <string>
#include <vector>

class FileMenuAttribute;
class MapFile;

class CSurveyOptionsSheet : public ui::PropertySheet {
public:
    CSurveyOptionsSheet(ECompass& compass, const std::wstring& caption, ui::Window* parent = nullptr,
                        int firstPage = 0);

    bool OnInitDialog() override;
    void OnOK() override;

    int surveyMode = 0, surveyType = 0;
    bool offerPostProcessing = true;
    bool offerContinuous = true;
    int distUnits = 0;
    int angleFormat = 1;
    FileMenuAttribute* featureCodes = nullptr;
    MapFile* backgroundMap = nullptr;
    int backgroundFlag = 0;
    LayersHost* layersHost = nullptr;
    int mapOrientation = 0;
    bool offerOrientation = true;
    int extendedGpsStatus = 1;
    int showAltitude = 1;
    bool useECompass = false;
    double stakeoutHRMS = 0.06, stakeoutVRMS = 0.12, stakeoutTolerance = 0.1;
    external_devices::Drivers drivers;
    std::vector<CExternalDevicesPage::Entry> devices;
    bool enableVoiceGuidance = false;
    int recGpx = 0;

    CSurveyPage& Survey() { return survey_; }
    CUnitsPage& Units() { return units_; }
    CLayersPage& Layers() { return layers_; }
    CViewPage& View() { return view_; }
    CECompassPage& ECompassPage() { return compass_; }
    CStakeoutPrecisions& Tolerances() { return tolerances_; }
    CExternalDevicesPage& Devices() { return devices_; }
    CVoiceSettingsPage& Voice() { return voice_; }

private:
    void FillPages();
    void TakeBack();

    CSurveyPage survey_;
    CUnitsPage units_{true};
    CFeatureCodesPage featureCodes_;
    CLayersPage layers_;
    CViewPage view_;
    CECompassPage compass_;
    CStakeoutPrecisions tolerances_;
    CExternalDevicesPage devices_;
    CVoiceSettingsPage voice_;
    CKeyboardSettingsPage keyboard_;
};
