// The Log, Stop and Pause commands: the tolerance questions, the new feature's values, the logging
// sheet with its antenna step, and the storing of points, lines and areas by survey type.
#include "app/frame/kvb_doc.h"

#include "app/forms/feature_property_dlg.h"
#include "app/forms/receiver_exchange.h"
#include "app/forms/static_survey_dlg.h"
#include "app/forms/survey_log_sheet.h"
#include "app/forms/survey_logging_dlg.h"
#include "app/frame/document_position.h"
#include "app/frame/feature_photos.h"
#include "app/frame/kvb_app.h"
#include "app/frame/resource_ids.h"
#include "app/map/auto_attribute.h"
#include "app/map/recovery_values.h"
#include "app/receiver/position/geodetic.h"
#include "platform/files/file_ops.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

#include <cmath>
#include <ctime>
#include <cwchar>
#include <cwctype>

namespace {

// Carries a feature from the Log command to storage. OnLog checks the tolerances, seeds
// currentValues_, shows the sheet and calls LogFeature, which picks continuous, stop-and-go or
// static logging from SurveyType. Between commands the state lives in the current slot and its log
// state: a set layer marks the slot as held, and a line collects vertices until StopLogging stores
// it and frees the slot. The position thread works on the same slots, so a slot's line is created
// and released under TransformationLock. Antenna changes must be accepted by the receiver before
// they reach the settings.
constexpr const wchar_t* kOwnAntenna = L"Veltra G1/G2";
constexpr int kFieldNameLength = 50;

// Several of these strings are compared with field names as well as shown: IDS_TIME, IDS_SOUND,
// IDS_LENGTH, IDS_PERIMETER and IDS_AREA must match a layer's field name exactly for that field to
// be filled or cleared.
enum StringId {
    IDS_OUT_OF_TOLERANCE = 250,
    IDS_POOR_ACCURACY = 251,
    IDS_PAUSE = 303,
    IDS_RESUME = 304,
    IDS_NORTH = 310,
    IDS_EAST = 311,
    IDS_SOUTH = 312,
    IDS_WEST = 313,
    IDS_SOUND = 354,
    IDS_LENGTH = 371,
    IDS_PERIMETER = 370,
    IDS_AREA = 150,
    IDS_CUT = 530,
    IDS_FILL = 531,
    IDS_CANNOT_SAVE_DATA = 580,
    IDS_TIME = 581,
};

// Names longer than 50 characters are cut. The last element is set to zero after the call, so the
// conversion to a string ends inside the buffer even if the storage filled it completely.
std::wstring FieldName(VectorStorage& storage, int field) {
    wchar_t buffer[kFieldNameLength + 1] = {};
    storage.GetFieldName(field, buffer, kFieldNameLength + 1);
    buffer[kFieldNameLength] = L'\0';
    return buffer;
}

// For these models ShowLoggingSheet sends the receiver an antenna height but no antenna dimensions
// or name. Model 0, which ReceiverModel gives when the model is unknown, does not count as new.
bool IsNewModel(int model) {
    return model == 9 || model == 10;
}

} // namespace

// The application object is itself the settings store, so a change made through this reference is
// seen by the whole program. The document's own copy serves when there is no application object.
AppSettings& CKVBDoc::Settings() {
    if (CKVBApp* app = GetKVBApp())
        return *app;
    return ownSettings_;
}

// Returns 0 both when no receiver is connected and when the query fails, so callers cannot tell
// the two apart.
int CKVBDoc::ReceiverModel() const {
    int model = 0;
    if (receiver_ == nullptr || !receiver_->QueryReceiverId(model, 0))
        return 0;
    return model;
}

// The result says that a receiver exists, not that it accepted anything. Callers learn the outcome
// through captured variables, which they set to false beforehand so that a missing receiver counts
// as a refusal. They read these right after the call and therefore rely on the work having
// finished by then.
bool CKVBDoc::WithReceiver(const std::function<void(GpsCom&)>& work) {
    GpsCom* receiver = receiver_.get();
    if (receiver == nullptr)
        return false;
    RunReceiverExchange(IDS_WAIT_CONFIGURE, [&] { work(*receiver); });
    return true;
}

void CKVBDoc::SetJobMap(std::unique_ptr<Map> map, int kind) {
    ReplaceJobMap(std::move(map));
    jobKind_ = kind;
    // This flag is one of the conditions for Log in OnUpdateLog, so it is set after the map and
    // its kind are in place.
    jobReady = 1;
}

// Keeps the recovery files of several slots on one layer apart: slot 0 uses the layer's file name
// unchanged and slot 2 adds ".2". OnPause and StopLogging must build the same name, or a stored
// line would leave its recovery file behind.
std::wstring CKVBDoc::RecoveryName(VectorLayer& layer, int slot) {
    std::wstring name = layer.GetFileName();
    if (slot > 0)
        name += text::Format(L".%d", slot);
    return name;
}

void CKVBDoc::RegisterLoggingCommands() {
    OnCommand(ID_LOG, [this] { OnLog(); });
    OnUpdateCommand(ID_LOG, [this](ui::CommandState& s) { OnUpdateLog(s); });
    OnCommand(ID_STOP, [this] { StopLogging(); });
    OnUpdateCommand(ID_STOP, [this](ui::CommandState& s) { OnUpdateStop(s); });
    OnCommand(ID_PAUSE, [this] { OnPause(); });
    OnUpdateCommand(ID_PAUSE, [this](ui::CommandState& s) { OnUpdatePause(s); });
}

void CKVBDoc::OnLog() {
    if (!CheckTolerances())
        return;
    if (jobMap_->GetVectorLayerCount() == 0)
        return;
    ready = 0;
    auto* layer = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0));
    // The values are stamped before the sheet opens, so the user sees the date and time of the new
    // feature and can still change them.
    PrepareFeatureValues(layer, currentValues_, layer->GetStorage()->GetGeometryType());
    // An accepted sheet returns 0, and that 0 is then used as the layer index, so a new feature
    // goes into the first vector layer. A negative result skips logging, yet ready is still set
    // back below.
    const int r = ShowLoggingSheet();
    if (r >= 0) {
        LogFeature(r);
        UpdateAllViews(nullptr);
    }
    ready = 1;
}

void CKVBDoc::OnUpdateLog(ui::CommandState& state) {
    // Log needs an idle slot because LogFeature replaces the slot's line and layer. Allowing it
    // while a feature is held would discard vertices not yet stored.
    state.Enable(jobReady != 0 && slots[currentSlot].layer == nullptr && IsPositionValid() &&
                 Settings().ConfigType != 0);
}

void CKVBDoc::OnUpdateStop(ui::CommandState& state) {
    // A paused line has an inactive log state but still holds its vertices, so the line is tested
    // too. Without that test a paused line could not be finished.
    state.Enable(logStates_[currentSlot].IsActive() || slots[currentSlot].line != nullptr);
}

void CKVBDoc::OnUpdatePause(ui::CommandState& state) {
    const bool active = logStates_[currentSlot].IsActive();
    const bool held = slots[currentSlot].layer != nullptr;
    // A held slot with no running log state reads Resume. This also covers a stop-and-go line,
    // whose log state is not started between vertices: each press of Resume then leads OnPause to
    // take the next vertex.
    state.SetText(ui::LoadString(!active && held ? IDS_RESUME : IDS_PAUSE));
    state.Enable(held);
}

bool CKVBDoc::CheckTolerances() {
    double x = 0, y = 0, z = 0;
    GpsPositionRecord record{};
    GetCurrentFix(x, y, z, record);
    return CheckTolerancesAt(x, y, z, record);
}

// Asks up to two questions, and a Yes lets the user go on despite the limit. It takes the position
// as arguments so that AddStopAndGoPoint can test the averaged result as well as the current fix.
bool CKVBDoc::CheckTolerancesAt(double x, double y, double z, const GpsPositionRecord& record) {
    const AppSettings& settings = Settings();
    if (stakeoutActive) {
        double east, north;
        if (jobSystem_.IsGeographic()) {
            double X, Y, Z, up;
            // In a geographic job x is longitude and y latitude, so degrees cannot be subtracted
            // as lengths. The difference is taken in earth-centred coordinates and then turned
            // into east and north at the current position.
            GeodeticToEcef(y, x, z, X, Y, Z);
            EcefToLocalDelta(targetEcef[0] - X, targetEcef[1] - Y, targetEcef[2] - Z, y, x, east, north, up);
        } else {
            east = navigationTarget.x - x;
            north = navigationTarget.y - y;
        }
        // The horizontal distance alone counts here; height is ignored. With 0.3 east and 0.4
        // north the distance is 0.5, so a tolerance of 0.4 brings up the question and one of 0.5
        // does not.
        if (std::sqrt(east * east + north * north) > settings.StakeoutTolerance &&
            ui::MessageBoxById(IDS_OUT_OF_TOLERANCE, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes)
            return false;
    }
    // The accuracy question belongs to SurveyMode 0. In other modes a position that passed the
    // stakeout test is accepted without looking at hrms or vrms.
    if (settings.SurveyMode != 0)
        return true;
    if (static_cast<double>(record.hrms) > settings.StakeoutHRMS ||
        static_cast<double>(record.vrms) > settings.StakeoutVRMS)
        return ui::MessageBoxById(IDS_POOR_ACCURACY, ui::MbYesNo | ui::MbIconQuestion) == ui::IdYes;
    return true;
}

// Stamps date and time fields and clears picture and sound fields, so a new feature does not
// inherit the media of the one before. Other values are left alone and carry over as defaults. The
// geometry argument is not used.
void CKVBDoc::PrepareFeatureValues(VectorLayer* layer, AttributeValue* values, int) {
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    if (storage == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::wstring timeName = ui::LoadString(IDS_TIME);
    const std::wstring soundName = ui::LoadString(IDS_SOUND);
    // A layer may have more fields than the values array has slots; the extra fields are skipped
    // rather than written past its end.
    const int count = std::min(storage->GetFieldCount(), kAttributeSlots);
    for (int k = 0; k < count; ++k) {
        AttributeValue& value = values[k];
        switch (storage->GetFieldType(k)) {
        case 3:
            value.date[0] = local.tm_mday;
            // The C library counts months from 0 and years from 1900, so 5 March 2024 arrives as
            // 5, 2, 124 and is stored as 5, 3, 2024.
            value.date[1] = local.tm_mon + 1;
            value.date[2] = local.tm_year + 1900;
            break;
        case 4: {
            const int parts[6] = {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                                  local.tm_hour, local.tm_min,     local.tm_sec};
            std::copy(parts, parts + 6, value.dateTime);
            break;
        }
        case 5:
            // The order here is seconds, minutes, hours, the reverse of the time part in dateTime.
            // 14:05:09 becomes 9, 5, 14 here but 14, 5, 9 there.
            value.time[0] = local.tm_sec;
            value.time[1] = local.tm_min;
            value.time[2] = local.tm_hour;
            break;
        case 0: {
            const std::wstring name = FieldName(*storage, k);
            if (name == timeName)
                SetAttributeText(value, text::Format(L"%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec));
            else if (IsPictureField(name) || name == soundName)
                SetAttributeText(value, L"");
            break;
        }
        default:
            break;
        }
    }
}

// Returns 0 when everything is accepted and -1 on cancel or when the receiver refuses the antenna.
// After a refusal the entered values, logging modes and offsets are already stored, while the
// refused antenna setting keeps its old value. A height accepted before a refused name stays in
// force.
int CKVBDoc::ShowLoggingSheet() {
    AppSettings& settings = Settings();
    CKVBApp* app = GetKVBApp();
    const std::wstring unitLabel = app != nullptr ? app->ShortUnitName : L"m";
    CSurveyLogSheet sheet(settings.SurveyMode, settings.SurveyType, jobKind_);
    // The fields offered are those of the layer being logged into: the slot's, else the first.
    sheet.attributePage.layer = slots[currentSlot].layer != nullptr ? slots[currentSlot].layer
                                : jobMap_->GetVectorLayerCount() > 0
                                    ? static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0))
                                    : nullptr;
    std::copy(currentValues_, currentValues_ + kAttributeSlots, std::begin(sheet.attributePage.values));
    CSurveyAttributePage& identification = sheet.surveyAttributePage;
    identification.featureCodes = &featureCodes_;
    identification.siteId = currentValues_[0].text;
    identification.description = currentValues_[1].text;
    CAntennaHeightPage& antenna = sheet.antennaPage;
    antenna.height = settings.AntennaHeight;
    // The page codes a slant height as 0 and the other kind as 1, the reverse of the boolean
    // setting; the code after the dialog turns it back.
    antenna.measurement = settings.AntennaSlant ? 0 : 1;
    antenna.offerOwnAntenna = settings.IsExternalGps ? 1 : 0;
    antenna.distUnits = settings.DistUnits;
    antenna.SelectAntennaByName(settings.AntennaName);
    // Remembers which entry the stored name selected, so that the code after the dialog can tell a
    // deliberate choice from an untouched one.
    const int givenAntenna = antenna.antennaIndex;
    sheet.timeOnPointPage.timeOnPoint = settings.TimeOnPoint;
    CLoggingIntervalPage& interval = sheet.loggingIntervalPage;
    interval.logMode = settings.LogMode;
    interval.timeInterval = settings.LogTimeInterval;
    interval.distanceInterval = settings.LogDistInterval;
    interval.unitLabel = unitLabel;
    RangeFinderReader rangeFinder;
    // Without a configured port the reader stays an empty function, and the offset pages must test
    // it before calling.
    if (!settings.TruPulseDevicePort.empty())
        rangeFinder = [this](TruPulseData& shot) { return truPulse_.GetLatestData(shot); };
    for (OffsetPage* page :
         {static_cast<OffsetPage*>(&sheet.pointOffsetPage), static_cast<OffsetPage*>(&sheet.lineOffsetPage)}) {
        page->rangeFinder = rangeFinder;
        page->unitLabel = unitLabel;
        page->distanceUnit = settings.DistUnits;
    }
    // The course is read when the page asks for it, not when the sheet opens, so it reflects the
    // movement at that moment.
    sheet.pointOffsetPage.course = [this](double& course) {
        double x = 0, y = 0, z = 0;
        GpsPositionRecord record{};
        GetCurrentFix(x, y, z, record);
        course = record.course;
        return true;
    };
    sheet.advancedPage.storeFixedOnly = settings.StoreFixedOnly ? 1 : 0;
    if (sheet.DoModal() != ui::IdOk)
        return -1;

    // Where the sheet offers the layer's own fields, the whole array comes back, and each text is
    // cut at its limit so that later string conversions end. Otherwise the identification page
    // supplied just the site and description, which live in values 0 and 1.
    if (CSurveyLogSheet::EntersLayerFields(jobKind_)) {
        std::copy(std::begin(sheet.attributePage.values), std::end(sheet.attributePage.values), currentValues_);
        for (AttributeValue& value : currentValues_)
            value.text[kAttributeTextLength] = L'\0';
    } else {
        SetAttributeText(currentValues_[0], identification.siteId);
        SetAttributeText(currentValues_[1], identification.description);
    }
    settings.StoreFixedOnly = sheet.advancedPage.storeFixedOnly != 0;
    settings.TimeOnPoint = sheet.timeOnPointPage.timeOnPoint;
    settings.LogMode = interval.logMode;
    settings.LogTimeInterval = interval.timeInterval;
    settings.LogDistInterval = interval.distanceInterval;
    // Point offsets belong to the document and line offsets to the slot, so each slot keeps its
    // own. The distances stay in the user's unit here and are converted to metres when handed to
    // the processor.
    pointOffsetBearing = sheet.pointOffsetPage.bearing;
    pointOffsetDistance = sheet.pointOffsetPage.distance;
    slots[currentSlot].offsetSide = sheet.lineOffsetPage.direction;
    slots[currentSlot].offsetDistance = sheet.lineOffsetPage.distance;

    // An antenna choice left as it was gives back the stored antenna (a name the table may lack).
    std::wstring antennaName = settings.AntennaName;
    double antennaRadius = settings.AntennaRadius, antennaVerticalOffset = settings.AntennaVerticalOffset;
    if (antenna.antennaIndex != givenAntenna)
        antenna.GetSelectedAntenna(antennaName, antennaRadius, antennaVerticalOffset);
    const double antennaHeight = antenna.height;
    const bool slant = antenna.measurement == 0;
    const int model = ReceiverModel();
    // The receiver is contacted only if an antenna value differs, which spares the user a wait on
    // each Log.
    if (antennaHeight != settings.AntennaHeight || slant != settings.AntennaSlant ||
        antennaRadius != settings.AntennaRadius || antennaVerticalOffset != settings.AntennaVerticalOffset) {
        const double metres = DistUnitsToMetres(antennaHeight);
        bool accepted = false;
        WithReceiver([&](GpsCom& gps) {
            // The full antenna description is sent for a slant height on another maker's antenna
            // with a receiver that is not a new model; other cases send height and slant flag. The
            // height goes out in metres, while radius and vertical offset are passed unconverted,
            // the latter with its sign reversed.
            if (slant && antennaName != kOwnAntenna && !IsNewModel(model))
                accepted = gps.SetAntenna(metres, antennaRadius, -antennaVerticalOffset);
            else
                accepted = gps.SetAntennaHeight(metres, slant ? 1 : 0);
        });
        if (!accepted) {
            ui::MessageBoxById(IDS_ANTENNA_HEIGHT_FAILED);
            return -1;
        }
        // The processor is told after the receiver has accepted, so both work with the same
        // height, and the settings follow last.
        process_.Handler().SetAntennaHeight(metres, slant);
        settings.AntennaHeight = antennaHeight;
        settings.AntennaSlant = slant;
        settings.AntennaRadius = antennaRadius;
        settings.AntennaVerticalOffset = antennaVerticalOffset;
    }
    if (antennaName != settings.AntennaName) {
        // The own antenna and the new models need no name sent, so for them the choice is simply
        // remembered.
        if (antennaName != kOwnAntenna && !IsNewModel(model)) {
            bool accepted = false;
            WithReceiver([&](GpsCom& gps) { accepted = gps.SetAntennaName(antennaName); });
            if (!accepted) {
                ui::MessageBoxById(IDS_ANTENNA_TYPE_FAILED);
                return -1;
            }
        }
        settings.AntennaName = antennaName;
    }
    return 0;
}

// Does nothing outside SurveyMode 1 or when recording already runs, so it can be called for every
// feature. A refused interval or storage choice is reported, but recording is still requested.
void CKVBDoc::StartRawRecording() {
    AppSettings& settings = Settings();
    if (settings.SurveyMode != 1 || settings.RecRawData)
        return;
    bool interval = false, memory = false;
    WithReceiver([&](GpsCom& gps) {
        interval = gps.SetRecordingInterval(static_cast<double>(settings.RawDataIntervalExtended));
        memory = gps.SetMemory(settings.RawDataStorage);
    });
    if (!interval)
        ui::MessageBoxById(IDS_RAW_INTERVAL_FAILED);
    if (!memory)
        ui::MessageBoxById(IDS_RAW_STORAGE_FAILED);
    // This flag decides whether the logging methods send occupation marks. LogFeature therefore
    // calls this method before it branches by survey type.
    settings.RecRawData = true;
    ResetRawDataAlert();
    WithReceiver([](GpsCom& gps) { gps.SetRecording(true); });
}

void CKVBDoc::ResetRawDataAlert() {
    process_.Handler().ResetRecordingFlag();
    rawDataAlertShown_ = false;
}

// Offsets start at zero. AddStopAndGoPoint writes its point offset afterwards, so calling this
// again later would erase it.
void CKVBDoc::FillGpsData(GpsData& data, const GpsPositionRecord& record, int occupationSeconds) {
    const AppSettings& settings = Settings();
    MakeGpxPoint(data, record);
    data.occupationTime = occupationSeconds;
    data.antennaHeight = DistUnitsToMetres(settings.AntennaHeight);
    data.antennaSlant = settings.AntennaSlant;
    data.offsetDistance = 0;
    data.offsetBearing = 0;
}

// Returns -1 for a layer index out of range or when no line could be made. A 0 means that logging
// was attempted, not that a point was stored.
int CKVBDoc::LogFeature(int layerIndex) {
    if (layerIndex < 0 || layerIndex >= jobMap_->GetVectorLayerCount())
        return -1;
    auto* layer = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(layerIndex));
    const int geometry = layer->GetStorage()->GetGeometryType();
    LoggingSlot& slot = slots[currentSlot];
    if (geometry == kGeometryLine || geometry == kGeometryArea) {
        // The line is made before the slot is touched, so a failure leaves the slot idle.
        std::unique_ptr<Line> line = layer->NewLine();
        if (!line)
            return -1;
        // The lock ends with this block, so the position thread is not held up during the receiver
        // exchanges and dialogs below.
        CriticalSection::Lock lock(process_.Handler().TransformationLock);
        slot.layer = layer;
        slot.line = std::move(line);
        areaClosed_[currentSlot] = false;
        areas_[currentSlot].Reset();
    }
    SaveSlotValues(currentSlot);
    StartRawRecording();
    switch (Settings().SurveyType) {
    case 2:
        StartContinuous(layer, currentSlot);
        // For a point layer this is what marks the slot as held, since no line was made above. A
        // single stop-and-go point leaves the layer unset, so Log is available again at once.
        slot.layer = layer;
        break;
    case 1:
        AddStopAndGoPoint(layer, slot);
        break;
    case 0:
        AddStaticPoint(layer, slot);
        break;
    default:
        break;
    }
    return 0;
}

// Used both to begin and to resume. It opens occupation 2, which StopLogging and OnPause close
// with the matching StartOccupation1 call.
void CKVBDoc::StartContinuous(VectorLayer* layer, int slotIndex) {
    const AppSettings& settings = Settings();
    LoggingSlot& slot = slots[slotIndex];
    const std::wstring name = currentValues_[0].text, description = currentValues_[1].text;
    if (settings.RecRawData)
        WithReceiver([&](GpsCom& gps) { gps.StartOccupation0(2, name, description); });
    GPSProcess::ThreadHandler& handler = process_.Handler();
    handler.SetLineOffset(DistUnitsToMetres(slot.offsetDistance), slot.offsetSide, slotIndex);
    // In mode 1 the distance goes from the user's unit through metres to the job's linear unit: 10
    // feet become 3.048 m, and in a job measured in metres the interval is 3.048. In other modes
    // the time interval is passed unchanged.
    const double interval = settings.LogMode == 1
                                ? jobSystem_.MetresToLinearUnit(DistUnitsToMetres(settings.LogDistInterval))
                                : static_cast<double>(settings.LogTimeInterval);
    CriticalSection::Lock lock(handler.TransformationLock);
    // Keeps the highest slot used so far: starting slot 3 after slot 1 raises it to 3, and
    // starting slot 0 later leaves it there.
    handler.lastLoggingSlot.store(std::max(handler.lastLoggingSlot.load(), slotIndex));
    if (slot.line)
        logStates_[slotIndex].Start(slot.line.get(), layer, settings.LogMode, interval, slotIndex);
    else {
        trajectoryAlertShown_ = false;
        logStates_[slotIndex].StartVertices(layer, currentValues_, settings.LogMode, interval,
                                            settings.SurveyMode == 0 && settings.StoreFixedOnly);
    }
}

void CKVBDoc::AverageFix(int seconds, const std::wstring& title, double& x, double& y, double& z,
                         GpsPositionRecord& record, int& remaining) {
    GPSProcess::ThreadHandler& handler = process_.Handler();
    handler.StartAveraging(seconds);
    ProcessorCounters counters(handler);
    CSurveyLoggingDlg dialog(counters);
    dialog.totalSeconds = seconds;
    dialog.title = title;
    if (jobKind_ == kSurveyJob)
        dialog.site = currentValues_[0].text;
    if (dialog.DoModal() != ui::IdOk)
        handler.ClearAveraging(); // stops at once: the mean so far stays
    remaining = dialog.remaining;
    // This call must come first because it supplies the record and also fills x, y and z with a
    // single position. The next call then replaces the coordinates with the mean; in the reverse
    // order the mean would be lost.
    handler.GetPosition(x, y, z, record);
    // The running mean, with the point offset the processor applies to averaged positions.
    handler.GetAveragedPosition(x, y, z);
}

// Checks the tolerances before the occupation and again on the resulting position, since the mean
// may differ from the fix at the start. A No at either question stores nothing and keeps the point
// name.
void CKVBDoc::AddStopAndGoPoint(VectorLayer* layer, LoggingSlot& slot) {
    const AppSettings& settings = Settings();
    if (!CheckTolerances())
        return;
    const std::wstring name = currentValues_[0].text, description = currentValues_[1].text;
    GPSProcess::ThreadHandler& handler = process_.Handler();
    const double offsetMetres = DistUnitsToMetres(pointOffsetDistance);
    // The processor applies the offset while delivering positions, so it has to be set before
    // averaging starts.
    handler.SetPointOffset(offsetMetres, pointOffsetBearing);
    double x = 0, y = 0, z = 0;
    GpsPositionRecord record{};
    // Starting at the full time makes the occupation 0 seconds when no averaging is done. With 30
    // seconds set and 12 left when the dialog closes, the stored occupation is 18.
    int remaining = settings.TimeOnPoint;
    if (settings.TimeOnPoint >= 1) {
        WithReceiver([&](GpsCom& gps) {
            gps.SetDynamics(2);
            if (settings.RecRawData)
                gps.StartOccupation0(1, name, description);
        });
        AverageFix(settings.TimeOnPoint, L"", x, y, z, record, remaining);
        WithReceiver([&](GpsCom& gps) {
            if (settings.RecRawData)
                gps.StartOccupation1(1, name, description);
            gps.SetDynamics(8);
        });
    } else {
        handler.GetPosition(x, y, z, record);
    }
    if (!CheckTolerancesAt(x, y, z, record))
        return;
    GpsData data;
    FillGpsData(data, record, settings.TimeOnPoint - remaining);
    data.offsetDistance = offsetMetres;
    data.offsetBearing = pointOffsetBearing;
    if (stakeoutActive) {
        // The deviation from the target is added to the description for this point alone, and the
        // original text is put back at the end. No return lies between the two steps, so the note
        // cannot leak into the next point.
        std::wstring note = description;
        if (!note.empty())
            note += L" ";
        note += jobSystem_.IsGeographic()
                    ? FormatStakeoutNote(record.longitude, record.latitude, record.ellipsoidHeight)
                    : FormatStakeoutNote(x, y, z);
        SetAttributeText(currentValues_[1], note);
    }
    if (slot.line) {
        // With a line in the slot the position becomes a vertex; attributes and storage wait for
        // StopLogging.
        AddSlotVertex(currentSlot, MapPoint{x, y, z});
    } else {
        const MapPoint point{x, y, z};
        FillAutoAttributes(layer, kGeometryPoint, currentValues_, data, currentSlot);
        if (settings.SurveyMode == 0) {
            DocumentPosition units(*this);
            CFeaturePropertyDlg form;
            form.layer = layer;
            form.viewOnly = 1;
            form.namedFields = jobKind_ == kSurveyJob ? 0 : 1;
            form.positionText = &units;
            std::copy(currentValues_, currentValues_ + kAttributeSlots, form.values);
            form.position = &point;
            form.gpsData = &data;
            form.notOfJob = jobKind_ == kSurveyShapeJob ? 1 : 0;
            // The form is for viewing and its result is ignored, so closing it in any way goes on
            // to store the point.
            form.DoModal();
        }
        // A point not stored keeps its name for the next.
        if (StoreLoggedPoint(layer, point, data)) {
            GeotagFeaturePhotos(layer, currentValues_, point);
            std::wstring next = currentValues_[0].text;
            IncrementPointName(next);
            SetAttributeText(currentValues_[0], next);
        }
    }
    if (stakeoutActive)
        SetAttributeText(currentValues_[1], description);
}

// The point is stored however the dialog is closed, with the seconds that passed as its occupation
// time. The coordinates are the position at the end; this path starts no averaging.
void CKVBDoc::AddStaticPoint(VectorLayer* layer, LoggingSlot& slot) {
    AppSettings& settings = Settings();
    if (slot.line) {
        // A static occupation stores a point: the empty line made for it goes, the slot is idle.
        CriticalSection::Lock lock(process_.Handler().TransformationLock);
        slot.line.reset();
        slot.layer = nullptr;
    }
    const std::wstring name = currentValues_[0].text, description = currentValues_[1].text;
    WithReceiver([&](GpsCom& gps) {
        gps.ResetObi();
        gps.StartOccupation0(0, name, description);
    });
    DocumentOccupation occupation(*this);
    CStaticSurveyDlg dialog(occupation, name);
    dialog.DoModal();
    double x = 0, y = 0, z = 0;
    GpsPositionRecord record{};
    process_.Handler().GetPosition(x, y, z, record);
    WithReceiver([&](GpsCom& gps) {
        gps.StartOccupation1(0, name, description);
        gps.SetRecording(false);
    });
    // Recording was just switched off, so the flag is cleared too. Otherwise StartRawRecording
    // would take recording as running and not start it for the next feature.
    settings.RecRawData = false;
    GpsData data;
    FillGpsData(data, record, dialog.elapsedSeconds);
    FillAutoAttributes(layer, kGeometryPoint, currentValues_, data, currentSlot);
    if (StoreLoggedPoint(layer, MapPoint{x, y, z}, data))
        GeotagFeaturePhotos(layer, currentValues_, MapPoint{x, y, z});
}

namespace {

// What a refusal that names a field tells the user; empty when no field is to blame.
std::wstring RefusalText(VectorStorage& storage, const FieldRefusal& refusal) {
    // The field index comes from the storage and is used to look up a name, so an index out of
    // range yields the empty text that TellRefusal takes as "no field to blame".
    if (refusal.rule == FieldRefusal::kNone || refusal.field < 0 || refusal.field >= storage.GetFieldCount())
        return {};
    wchar_t name[51] = {};
    storage.GetFieldName(refusal.field, name, 50);
    switch (refusal.rule) {
    case FieldRefusal::kRange:
        return ui::FormatMessageText(ui::LoadString(IDS_FIELD_NEEDS_RANGE), {name, text::Format(L"%g", refusal.minimum),
                                                                             text::Format(L"%g", refusal.maximum)});
    case FieldRefusal::kList:
        return ui::FormatMessageText(ui::LoadString(IDS_FIELD_NEEDS_LISTED), {name});
    default:
        return ui::FormatMessageText(ui::LoadString(IDS_FIELD_NEEDS_VALUE), {name});
    }
}

// Tells the user why the storage refused `values`: the field and its rule when the storage names
// one (true), else that the data could not be saved.
bool TellRefusal(VectorStorage& storage, const AttributeValue* values) {
    const std::wstring refusal = RefusalText(storage, storage.RefusedField(values));
    if (refusal.empty())
        ui::MessageBoxById(IDS_CANNOT_SAVE_DATA);
    else
        ui::MessageBox(refusal);
    return !refusal.empty();
}

} // namespace

// Repeats until the storage accepts the point. It gives up with false when the refusal names no
// field, as the form could not help then, or when the user cancels. Callers tag photos and advance
// the point name after a true result.
bool CKVBDoc::StoreLoggedPoint(VectorLayer* layer, const MapPoint& point, GpsData& data) {
    VectorStorage& storage = *layer->GetStorage();
    while (storage.AddPoint(point, currentValues_, &data) != 1) {
        if (!TellRefusal(storage, currentValues_))
            return false;
        DocumentPosition units(*this);
        CFeaturePropertyDlg form;
        form.layer = layer;
        form.positionText = &units;
        std::copy(currentValues_, currentValues_ + kAttributeSlots, form.values);
        form.position = &point;
        form.gpsData = &data;
        form.notOfJob = jobKind_ == kSurveyShapeJob ? 1 : 0;
        if (form.DoModal() != ui::IdOk)
            return false;
        // Corrections go back into currentValues_, where the next attempt reads them. They also
        // remain as defaults for later points; a cancelled form changes nothing.
        std::copy(form.values, form.values + kAttributeSlots, currentValues_);
    }
    return true;
}

void CKVBDoc::StopLogging(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= GPSProcess::kLoggingSlots)
        return;
    LoggingSlot& slot = slots[slotIndex];
    if (slot.layer == nullptr)
        return;
    const AppSettings& settings = Settings();
    const int geometry = slot.layer->GetStorage()->GetGeometryType();
    {
        // Under the lock no step of the position thread is using the slot once Stop returns.
        CriticalSection::Lock lock(process_.Handler().TransformationLock);
        logStates_[slotIndex].Stop(geometry == kGeometryArea);
    }
    const std::wstring name = currentValues_[0].text, description = currentValues_[1].text;
    if (settings.RecRawData)
        WithReceiver([&](GpsCom& gps) { gps.StartOccupation1(2, name, description); });
    if (slot.line) {
        // A stop-and-go area is closed by repeating its first vertex, so A, B, C becomes A, B, C,
        // A. The flag survives a refused store, so a second Stop does not add A again.
        if (geometry == kGeometryArea && settings.SurveyType == 1 && slot.line->GetPointCount() >= 1 &&
            !areaClosed_[slotIndex]) {
            MapPoint first;
            slot.line->GetPoint(0, first);
            slot.line->AddPoint(first);
            areaClosed_[slotIndex] = true;
        }
        const std::wstring recovery = RecoveryName(*slot.layer, slotIndex);
        {
            double x = 0, y = 0, z = 0;
            GpsPositionRecord record{};
            GetCurrentFix(x, y, z, record);
            GpsData data;
            MakeGpxPoint(data, record);
            // FillAutoAttributes reads the slot's accumulated length and area, which the position
            // thread also updates.
            CriticalSection::Lock lock(process_.Handler().TransformationLock);
            FillAutoAttributes(slot.layer, geometry, currentValues_, data, slotIndex);
        }
        if (slot.layer->GetStorage()->AddLine(*slot.line, currentValues_) != 1) {
            // Kept, paused, for another Stop; the recovery file holds it against a crash meanwhile.
            slot.line->SaveRecoveryLog(recovery);
            SaveSlotValues(slotIndex);
            // A field named here is set on the sheet of the next Pause.
            TellRefusal(*slot.layer->GetStorage(), currentValues_);
            return;
        }
        // The recovery data is removed after the layer has accepted the line; before that it may
        // be the one copy on disk.
        files::DeleteFile(recovery + L".log");
        DeleteRecoveryValues(recovery);
        // A stored line's photos carry its last vertex, as after an edit of its photos.
        if (const int count = slot.line->GetPointCount(); count > 0) {
            MapPoint last;
            slot.line->GetPoint(count - 1, last);
            GeotagFeaturePhotos(slot.layer, currentValues_, last);
        }
        CriticalSection::Lock lock(process_.Handler().TransformationLock);
        slot.line.reset();
        areaClosed_[slotIndex] = false;
    }
    // Clearing the layer makes the slot idle and lets Log run again. A slot without a line has
    // nothing else to store here.
    slot.layer = nullptr;
}

// Acts as a toggle. A running log is stopped and its line saved for recovery. A held slot resumes:
// with a line the sheet comes first, then stop-and-go takes one more vertex or continuous logging
// restarts; without a line logging restarts directly.
void CKVBDoc::OnPause() {
    const AppSettings& settings = Settings();
    LoggingSlot& slot = slots[currentSlot];
    LogState& state = logStates_[currentSlot];
    const std::wstring name = currentValues_[0].text, description = currentValues_[1].text;
    if (state.IsActive()) {
        {
            CriticalSection::Lock lock(process_.Handler().TransformationLock);
            // Stopping comes before the save, so the line is no longer growing while its recovery
            // file is written.
            state.Stop(false);
        }
        if (slot.line) {
            slot.line->SaveRecoveryLog(RecoveryName(*slot.layer, currentSlot));
            SaveSlotValues(currentSlot);
        }
        if (settings.RecRawData)
            WithReceiver([&](GpsCom& gps) { gps.StartOccupation1(2, name, description); });
        return;
    }
    if (slot.layer == nullptr)
        return;
    if (slot.line) {
        // A cancelled sheet or a refused antenna leaves the slot paused with its vertices, and the
        // command can be tried again.
        if (ShowLoggingSheet() == -1)
            return;
        if (settings.SurveyType == 1) {
            WithReceiver([](GpsCom& gps) { gps.SetDynamics(2); });
            double x = 0, y = 0, z = 0;
            GpsPositionRecord record{};
            int remaining = 0;
            process_.Handler().SetPointOffset(DistUnitsToMetres(pointOffsetDistance), pointOffsetBearing);
            AverageFix(settings.TimeOnPoint, L"", x, y, z, record, remaining);
            WithReceiver([](GpsCom& gps) { gps.SetDynamics(8); });
            AddSlotVertex(currentSlot, MapPoint{x, y, z});
        } else if (settings.SurveyType == 2) {
            StartContinuous(slot.layer, currentSlot);
        }
        return;
    }
    StartContinuous(slot.layer, currentSlot);
}

void CKVBDoc::FillAutoAttributes(VectorLayer* layer, int geometryKind, AttributeValue* values,
                                 const GpsPositionRecord& record) {
    GpsData data;
    MakeGpxPoint(data, record);
    FillAutoAttributes(layer, geometryKind, values, data, currentSlot);
}

// Fields known to the automatic list are filled from the position data. Number fields left over
// are matched by name with the feature's measured sizes, and a name counts only for its geometry:
// a length for lines, a perimeter or area for areas. Fields that match nothing keep their value.
void CKVBDoc::FillAutoAttributes(VectorLayer* layer, int geometryKind, AttributeValue* values, const GpsData& data,
                                 int slotIndex) {
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    if (storage == nullptr)
        return;
    static const AutoAttributeList automatic;
    const AreaAccumulator& area = areas_[slotIndex];
    const int count = std::min(storage->GetFieldCount(), kAttributeSlots);
    for (int k = 0; k < count; ++k) {
        const std::wstring name = FieldName(*storage, k);
        const int type = storage->GetFieldType(k);
        const AutoAttributeField* field = automatic.FindField(name, geometryKind, type);
        if (field != nullptr && field->filler) {
            field->filler->Fill(k, values, &data);
        } else if (type == 1) {
            // The accumulator works in metres, hence the conversion to the user's units. Taking
            // the magnitude keeps the stored size from being negative.
            if (geometryKind == kGeometryLine && name == ui::LoadString(IDS_LENGTH))
                values[k].number = MetresToLongDistUnits(std::fabs(area.PathLength()));
            else if (geometryKind == kGeometryArea && name == ui::LoadString(IDS_PERIMETER))
                values[k].number = MetresToLongDistUnits(std::fabs(area.Perimeter()));
            else if (geometryKind == kGeometryArea && name == ui::LoadString(IDS_AREA))
                values[k].number = MetresToAreaUnits(std::fabs(area.Area()));
        }
    }
}

// The slot must hold a line; both callers test that first. The vertex enters the line in job
// coordinates but the accumulator in latitude and longitude or in metres.
void CKVBDoc::AddSlotVertex(int slotIndex, const MapPoint& vertex) {
    slots[slotIndex].line->AddPoint(vertex);
    // The sizes of the feature grow with its vertices, as the position thread's do.
    CriticalSection::Lock lock(process_.Handler().TransformationLock);
    if (jobSystem_.IsGeographic()) {
        areas_[slotIndex].AddPoint(vertex.y, vertex.x, true);
    } else {
        // This is the number of job units in one metre, so dividing by it gives metres. In a job
        // measured in feet it is about 3.2808, and a coordinate of 328.08 becomes about 100.
        const double perMetre = jobSystem_.MetresToLinearUnit(1.0);
        areas_[slotIndex].AddPoint(vertex.y / perMetre, vertex.x / perMetre, false);
    }
}

std::wstring CKVBDoc::FormatStakeoutNote(double x, double y, double z) {
    double east = 0, north = 0, up = 0;
    GetStakeoutDeviation(x, y, z, east, north, up);
    const std::wstring e =
        text::Format(L"%s%.3lf", ui::LoadString(east > 0 ? IDS_EAST : IDS_WEST).c_str(), std::fabs(east));
    const std::wstring n =
        text::Format(L"%s%.3lf", ui::LoadString(north > 0 ? IDS_NORTH : IDS_SOUTH).c_str(), std::fabs(north));
    const std::wstring u =
        text::Format(L"%s %.3lf", ui::LoadString(up > 0 ? IDS_FILL : IDS_CUT).c_str(), std::fabs(up));
    return text::Format(L"%s %s %s %s", targetName.c_str(), e.c_str(), n.c_str(), u.c_str());
}
