// The Options command: the options sheet filled from the settings and, on OK, its values applied
// in a fixed order with their side effects (receiver configured again, antenna heights converted
// to the new unit, the compass started or stopped, settings saved).
#include "app/devices/e_compass_page.h"
#include "app/frame/document_layers_host.h"
#include "app/frame/external_device_settings.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/options_sheet.h"
#include "app/frame/resource_ids.h"
#include "platform/ui/resources.h"

// The sheet works on copies of the settings, so Cancel leaves them as they were. The background
// map is the exception: the sheet gets a pointer to the live one. The order in the OK branch
// matters, because ConfigureReceiver and the unit conversions read the members as they stand when
// called.
void CKVBApp::OnOptions() {
    CKVBDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    CSurveyOptionsSheet sheet(doc->Compass(), ui::LoadString(IDS_OPTIONS), GetMainWindow());
    sheet.surveyMode = SurveyMode;
    sheet.surveyType = SurveyType;
    Map& job = doc->GetJobMap();
    if (doc->GetJobKind() == CKVBDoc::kSurveyShapeJob) {
        sheet.offerPostProcessing = false;
        // The layer count is tested first, since a job without vector layers has no layer 0 to
        // ask. AdjustSettingsForJob keeps the same rule by turning survey type 2 into 1 for a
        // point shapefile.
        if (job.GetVectorLayerCount() > 0 &&
            static_cast<VectorLayer*>(job.GetVectorLayer(0))->GetStorage()->GetGeometryType() == kGeometryPoint)
            sheet.offerContinuous = false;
    }
    MapFile& background = doc->GetBackgroundMap();
    sheet.featureCodes = &doc->FeatureCodes();
    sheet.distUnits = DistUnits;
    sheet.angleFormat = AngleFormat;
    sheet.backgroundMap = &background;
    sheet.backgroundFlag = 1;
    DocumentLayersHost layersHost(*doc);
    sheet.layersHost = &layersHost;
    sheet.mapOrientation = MapOrientation;
    sheet.offerOrientation = background.GetRasterLayerCount() == 0;
    sheet.extendedGpsStatus = ExtendedGpsStatus;
    sheet.showAltitude = ShowAltitude;
    sheet.useECompass = UseECompass;
    sheet.stakeoutHRMS = StakeoutHRMS;
    sheet.stakeoutVRMS = StakeoutVRMS;
    sheet.stakeoutTolerance = StakeoutTolerance;
    sheet.drivers = {&doc->Marker(), &doc->CableLocator1(), &doc->CableLocator2(), &doc->RangeFinder()};
    // Every device start-up opened is listed, so that each can be disconnected or reconnected.
    for (const ExternalDeviceSetting& device : ExternalDeviceSettings(*this))
        if (!device.port->empty())
            sheet.devices.push_back({device.name, *device.port, device.baudIndex ? *device.baudIndex : 0});
    sheet.enableVoiceGuidance = EnableVoiceGuidance;
    sheet.recGpx = RecGpx;

    if (sheet.DoModal() == ui::IdOk) {
        if (sheet.recGpx != RecGpx) {
            doc->Process().Handler().EnableGpx(sheet.recGpx != 0);
            RecGpx = sheet.recGpx;
        }
        SurveyType = sheet.surveyType;
        // SurveyMode is assigned before the call because ConfigureReceiver works from the members,
        // not from the sheet.
        if (sheet.surveyMode != SurveyMode) {
            SurveyMode = sheet.surveyMode;
            ConfigureReceiver();
        }
        if (sheet.distUnits != DistUnits) {
            // The heights are kept in the display unit: through metres into the new one, unrounded.
            const double rover = doc->DistUnitsToMetres(AntennaHeight);
            const double base = doc->DistUnitsToMetres(BaseAntennaHeight);
            // The two reads above must use the old unit and the two writes below the new one, as
            // the document's conversions look up DistUnits at each call. With all four on the same
            // side of this line the factors would cancel: a height of 2 would stay 2 and mean two
            // of the new unit.
            SetDistUnits(sheet.distUnits);
            AntennaHeight = doc->MetresToDistUnits(rover);
            BaseAntennaHeight = doc->MetresToDistUnits(base);
        }
        AngleFormat = sheet.angleFormat;
        // The raster count is asked again, not taken from offerOrientation, because the layers may
        // have changed while the sheet was open.
        MapOrientation = background.GetRasterLayerCount() > 0 ? 0 : sheet.mapOrientation;
        ShowAltitude = sheet.showAltitude;
        ExtendedGpsStatus = sheet.extendedGpsStatus == 1 ? 1 : 0;
        int useCompass = sheet.useECompass ? 1 : 0;
        ApplyECompassOption(doc->Compass(), useCompass, GetMainWindow());
        // The setting and the handler's flag both take the value useCompass holds after the call
        // above.
        UseECompass = useCompass != 0;
        doc->Process().Handler().useECompass.store(UseECompass);
        StakeoutHRMS = sheet.stakeoutHRMS;
        StakeoutVRMS = sheet.stakeoutVRMS;
        StakeoutTolerance = sheet.stakeoutTolerance;
        for (const ExternalDeviceSetting& device : ExternalDeviceSettings(*this)) {
            // The port is emptied first, so a device no longer in the sheet's list ends with no
            // port and is left out the next time the list is filled. Its baud index keeps the last
            // value.
            device.port->clear();
            for (const CExternalDevicesPage::Entry& entry : sheet.devices)
                if (entry.name == device.name) {
                    *device.port = entry.port;
                    if (device.baudIndex != nullptr)
                        *device.baudIndex = entry.baudIndex;
                }
        }
        EnableVoiceGuidance = sheet.enableVoiceGuidance;
        SaveSettings();
    }
    // Runs after Cancel too, so that the file follows whatever was done to the live map in the
    // sheet.
    background.Save(BackgroundMapPath);
    doc->ClearSelection();
}
