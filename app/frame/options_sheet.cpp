/*
 * Carries the survey options from the sheet's public fields into its pages and back. The caller
 * sets the fields after construction, OnInitDialog copies them into the pages, and a completed OK
 * copies the edited values back, so after a cancelled sheet the fields still hold what the caller
 * set. An option that the user can change needs a line in both FillPages and TakeBack.
 */
#include "app/frame/options_sheet.h"

#include "app/frame/resource_ids.h"
#include "app/map/map_file.h"
#include "app/map/menu_attribute.h"

CSurveyOptionsSheet::CSurveyOptionsSheet(ECompass& compass, const std::wstring& caption, ui::Window* parent,
                                         int firstPage)
    : ui::PropertySheet(caption, parent, firstPage), layers_(IDS_MAP_PAGE), compass_(compass) {
    for (ui::PropertyPage* page :
         std::initializer_list<ui::PropertyPage*>{&survey_, &units_, &featureCodes_, &layers_, &view_, &compass_,
                                                  &tolerances_, &devices_, &voice_, &keyboard_})
        AddPage(*page);
    // The tolerances follow the Units page as it stands, so a change there shows at once.
    tolerances_.unitInForce = [this] { return units_.CurrentLinearUnit(); };
}

bool CSurveyOptionsSheet::OnInitDialog() {
    // Comes first so that the pages hold the caller's values by the time the base class sets up
    // the dialog.
    FillPages();
    return ui::PropertySheet::OnInitDialog();
}

void CSurveyOptionsSheet::OnOK() {
    ui::PropertySheet::OnOK();
    // The base class may return from OnOK with the sheet still open; the fields then stay as they
    // were until an OK that ends it.
    if (IsEnded())
        TakeBack();
}

void CSurveyOptionsSheet::FillPages() {
    survey_.surveyMode = surveyMode;
    survey_.surveyType = surveyType;
    survey_.continuousAllowed = offerContinuous;
    survey_.postProcessingAllowed = offerPostProcessing;
    units_.linearUnit = distUnits;
    units_.angleFormat = angleFormat;
    featureCodes_.codes = featureCodes;
    layers_.map = backgroundMap;
    layers_.background = backgroundFlag;
    layers_.host = layersHost;
    view_.mapOrientation = mapOrientation;
    view_.courseUpAllowed = offerOrientation;
    view_.extendedGpsStatus = extendedGpsStatus;
    view_.showAltitude = showAltitude;
    view_.recordGpx = recGpx;
    compass_.useECompass = useECompass ? 1 : 0;
    // The fourth value starts at 0 and has no field in the sheet, so TakeBack does not read it.
    tolerances_.values = {stakeoutHRMS, stakeoutVRMS, stakeoutTolerance, 0};
    tolerances_.distUnits = distUnits;
    devices_.drivers = drivers;
    devices_.entries = devices;
    voice_.enabled = enableVoiceGuidance ? 1 : 0;
}

// The offer flags, the drivers and the map and feature code pointers are input to the pages and
// have no line here.
void CSurveyOptionsSheet::TakeBack() {
    surveyMode = survey_.surveyMode;
    surveyType = survey_.surveyType;
    distUnits = units_.linearUnit;
    angleFormat = units_.angleFormat;
    mapOrientation = view_.mapOrientation;
    extendedGpsStatus = view_.extendedGpsStatus;
    showAltitude = view_.showAltitude;
    recGpx = view_.recordGpx;
    useECompass = compass_.useECompass != 0;
    stakeoutHRMS = tolerances_.values.horizontal;
    stakeoutVRMS = tolerances_.values.vertical;
    stakeoutTolerance = tolerances_.values.tolerance;
    devices = devices_.entries;
    enableVoiceGuidance = voice_.enabled != 0;
}
