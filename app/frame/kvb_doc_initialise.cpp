// RTK initialisation: on the fly, statically, from the 0.2 m bar and from a known point of the job,
// each arming the tick's monitor in real-time mode; in post-processing mode the bar and the known
// point record a timed raw-data occupation instead. And the receiver's initial position.
#include "app/frame/kvb_doc.h"

#include "app/config/gps_init_dlg.h"
#include "app/forms/goto_dlg.h"
#include "app/forms/survey_logging_dlg.h"
#include "app/frame/document_position.h"
#include "app/frame/kvb_app.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

#include <ctime>

namespace {

// The commands ending in _2 belong to a second menu. On-the-fly shares one handler between both
// menus, while the known point has a handler for each.
enum CommandId {
    ID_INIT_ON_THE_FLY = 32807,
    ID_INIT_STATICALLY = 32820,
    ID_INIT_FROM_BAR = 32813,
    ID_INIT_FROM_KNOWN_POINT = 32814,
    ID_INIT_ON_THE_FLY_2 = 32864,
    ID_INIT_FROM_KNOWN_POINT_2 = 32865,
    ID_GPS_INIT_POSITION = 32791,
};

enum StringId { IDS_INITIALIZING = 525, IDS_CANNOT_SAVE_DATA = 580 };

// Occupation kinds of the raw data.
constexpr int kKnownPointOccupation = 1, kInitialisationOccupation = 4;
constexpr double kBarLength = 0.2; // metres

// These models are never sent SetArrayMode, and the bar command is disabled for them.
bool IsNewModel(int model) {
    return model == 9 || model == 10;
}

// SurveyType 0 (static) while a logging sheet is shown for an occupation; back on every path.
class StaticSurveyTypeScope {
public:
    // The old value is saved in the initialiser list, before the body overwrites it.
    explicit StaticSurveyTypeScope(AppSettings& settings) : settings_(settings), saved_(settings.SurveyType) {
        settings.SurveyType = 0;
    }
    ~StaticSurveyTypeScope() { settings_.SurveyType = saved_; }
    // A copy would restore the setting a second time, perhaps after someone else had changed it.
    StaticSurveyTypeScope(const StaticSurveyTypeScope&) = delete;
    StaticSurveyTypeScope& operator=(const StaticSurveyTypeScope&) = delete;

private:
    AppSettings& settings_;
    int saved_;
};

} // namespace

void CKVBDoc::RegisterInitialisationCommands() {
    OnCommand(ID_INIT_ON_THE_FLY, [this] { OnInitOnTheFly(); });
    OnCommand(ID_INIT_STATICALLY, [this] { OnInitStatically(); });
    OnCommand(ID_INIT_FROM_BAR, [this] { OnInitFromBar(); });
    OnCommand(ID_INIT_FROM_KNOWN_POINT, [this] { OnInitFromKnownPoint(); });
    OnCommand(ID_INIT_ON_THE_FLY_2, [this] { OnInitOnTheFly(); });
    OnCommand(ID_INIT_FROM_KNOWN_POINT_2, [this] { OnInitFromKnownPoint2(); });
    OnCommand(ID_GPS_INIT_POSITION, [this] { OnGpsInitPosition(); });
    // On-the-fly and static initialisation exist only in real-time mode, so SurveyMode is tested
    // here. The bar and known-point states below leave it out, since their handlers have a branch
    // for each mode.
    const auto realTime = [this](ui::CommandState& s) {
        s.Enable(Settings().SurveyMode == 0 && Settings().ConfigType == 1);
    };
    OnUpdateCommand(ID_INIT_ON_THE_FLY, realTime);
    OnUpdateCommand(ID_INIT_STATICALLY, realTime);
    OnUpdateCommand(ID_INIT_FROM_BAR, [this](ui::CommandState& s) {
        s.Enable(Settings().ConfigType == 1 && !IsNewModel(ReceiverModel()));
    });
    OnUpdateCommand(ID_INIT_FROM_KNOWN_POINT, [this](ui::CommandState& s) {
        s.Enable(jobReady != 0 && Settings().ConfigType == 1 && jobKind_ != kSurveyShapeJob);
    });
    const auto menu2 = [](ui::CommandState& s) {
        const CKVBApp* app = GetKVBApp();
        // Without an application object the second menu's commands are disabled.
        s.Enable(app != nullptr && app->DeviceClass == 2);
    };
    OnUpdateCommand(ID_INIT_ON_THE_FLY_2, menu2);
    OnUpdateCommand(ID_INIT_FROM_KNOWN_POINT_2, menu2);
}

// Ends what an earlier initialisation left open in the raw data: a known-point occupation, a bar
// point waiting to be stored, or both. When raw data is not recorded it returns at once and leaves
// both flags as they are.
void CKVBDoc::CloseInitialisationOccupation() {
    if (!Settings().RecRawData)
        return;
    if (initialisationOccupationOpen) {
        // The name has to match the one the occupation was opened with, so knownPointValues_ must
        // still hold that point here.
        const std::wstring name = knownPointValues_[0].text, description = knownPointValues_[1].text;
        WithReceiver([&](GpsCom& gps) { gps.StartOccupation1(kKnownPointOccupation, name, description); });
        initialisationOccupationOpen = false;
    }
    if (initialisationPointPending) {
        StoreCurrentInitialisationPoint();
        initialisationPointPending = false;
    }
}

// Common part of the on-the-fly and static commands, which differ only in the dynamics value. The
// receiver is set up before its RTK solution is reset, and monitoring is armed last, once older
// occupations are closed.
void CKVBDoc::InitialiseRealTime(int dynamics) {
    const int model = ReceiverModel();
    WithReceiver([&](GpsCom& gps) {
        gps.SetDynamics(dynamics);
        if (!IsNewModel(model))
            gps.SetArrayMode(false);
        gps.ResetRtk();
    });
    CloseInitialisationOccupation();
    initialisationMonitoring = true;
}

void CKVBDoc::OnInitOnTheFly() {
    InitialiseRealTime(8);
}

void CKVBDoc::OnInitStatically() {
    InitialiseRealTime(1);
}

// In real-time mode this sets up the receiver, arms the monitor and returns, leaving the point to
// be stored later. In post-processing mode the whole occupation runs inside this call, and the
// point is stored before it returns.
void CKVBDoc::OnInitFromBar() {
    AppSettings& settings = Settings();
    ready = 0;
    const int model = ReceiverModel();
    if (settings.SurveyMode == 0) {
        WithReceiver([&](GpsCom& gps) {
            gps.SetArrayLength(kBarLength);
            gps.SetDynamics(2);
            if (!IsNewModel(model))
                gps.SetArrayMode(true);
            gps.ResetRtk();
        });
        // StoreInitialisationPoint subtracts this to get the length of the occupation: a start at
        // 1000 and a store at 1300 give 300 seconds. Time spent in the logging sheet counts too.
        initialisationStartTime = static_cast<long long>(std::time(nullptr));
        if (settings.RecRawData) {
            // A point still pending is stored under the name in currentValues_, so this has to
            // come before the sheet, where that name can change.
            CloseInitialisationOccupation();
            StaticSurveyTypeScope staticSheet(settings);
            if (ShowLoggingSheet() == 0) {
                const std::wstring name = currentValues_[0].text, description = currentValues_[1].text;
                WithReceiver([&](GpsCom& gps) { gps.StartOccupation0(kInitialisationOccupation, name, description); });
                // The occupation stays open; the point is stored and the occupation ended when the
                // pending flag is next acted on.
                initialisationPointPending = true;
            }
        }
        // Monitoring is armed even if the sheet was cancelled: only the raw-data occupation
        // depends on its answer.
        initialisationMonitoring = true;
        ready = 1;
        return;
    }
    StaticSurveyTypeScope staticSheet(settings);
    if (ShowLoggingSheet() == -1) {
        ready = 1;
        return;
    }
    StartRawRecording();
    // Copies are taken because the same name and description must go to both occupation calls, at
    // the start and at the end.
    const std::wstring name = currentValues_[0].text, description = currentValues_[1].text;
    WithReceiver([&](GpsCom& gps) { gps.StartOccupation0(kInitialisationOccupation, name, description); });
    double x = 0, y = 0, z = 0;
    GpsPositionRecord record{};
    int remaining = 0;
    AverageFix(settings.BarInitTime, ui::LoadString(IDS_INITIALIZING), x, y, z, record, remaining);
    WithReceiver([&](GpsCom& gps) { gps.StartOccupation1(kInitialisationOccupation, name, description); });
    GpsData data;
    // remaining is what was left of the set time, so an average cut short is stored with its true
    // length: 300 seconds set and 40 left give 260.
    FillGpsData(data, record, settings.BarInitTime - remaining);
    StoreInitialisationFeature(x, y, z, data);
    ready = 1;
}

// Adds the point to the job's first layer with currentValues_ as its attributes, then advances the
// name for the next point. Callers must therefore be done with the current name before they call.
void CKVBDoc::StoreInitialisationFeature(double x, double y, double z, const GpsData& data) {
    bool refused = false;
    if (jobReady && jobMap_->GetVectorLayerCount() > 0) {
        auto* layer = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0));
        if (layer->GetStorage()->AddPoint(MapPoint{x, y, z}, currentValues_, &data) != 1) {
            ui::MessageBoxById(IDS_CANNOT_SAVE_DATA);
            refused = true;
        }
    }
    // Without a job the name advances all the same; a refused point keeps the name it was to have.
    if (!refused) {
        std::wstring next = currentValues_[0].text;
        IncrementPointName(next);
        SetAttributeText(currentValues_[0], next);
    }
}

void CKVBDoc::StoreInitialisationPoint(double x, double y, double z, const GpsPositionRecord& record) {
    const std::wstring name = currentValues_[0].text, description = currentValues_[1].text;
    // The occupation is ended first, since StoreInitialisationFeature moves the name on to the
    // next point.
    WithReceiver([&](GpsCom& gps) { gps.StartOccupation1(kInitialisationOccupation, name, description); });
    GpsData data;
    FillGpsData(data, record,
                static_cast<int>(static_cast<long long>(std::time(nullptr)) - initialisationStartTime));
    StoreInitialisationFeature(x, y, z, data);
}

void CKVBDoc::StoreCurrentInitialisationPoint() {
    double x = 0, y = 0, z = 0;
    GpsPositionRecord record{};
    process_.Handler().GetPosition(x, y, z, record);
    StoreInitialisationPoint(x, y, z, record);
}

// Gives true only for a point feature whose coordinates could be read. On false, layerIndex and
// feature may already have been written, so callers must not use them.
bool CKVBDoc::ChooseKnownPoint(MapPoint& point, int& layerIndex, int& feature, bool mappingMenu) {
    double x = 0, y = 0;
    GetCurrentPositionXY(x, y);
    // The surveying menu lists the job's points in layer 0; the mapping menu the point features of
    // any layer.
    CGotoDlg dialog(jobMap_.get(), x, y, jobSystem_.IsGeographic(), 0, !mappingMenu, mappingMenu);
    if (dialog.DoModal() != ui::IdOk)
        return false;
    // The dialog hands back a layer pointer; a negative index or feature means there is no usable
    // choice in the job.
    layerIndex = IndexOfVectorLayer(dialog.GetChosenLayer());
    feature = dialog.GetChosenFeature();
    if (layerIndex < 0 || feature < 0)
        return false;
    VectorStorage* storage = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(layerIndex))->GetStorage();
    // The order matters: the geometry and the index range are checked before GetPoint is called
    // with that index.
    return storage->GetGeometryType() == kGeometryPoint && feature < storage->GetFeatureCount() &&
           storage->GetPoint(feature, point) == 1;
}

// The lock keeps the transformation from changing during the conversion. It is released on return,
// so callers do not hold it while they talk to the receiver.
bool CKVBDoc::JobToWgs84(const MapPoint& point, double& latitude, double& longitude, double& height) {
    CriticalSection::Lock lock(process_.Handler().TransformationLock);
    return jobSystem_.ToWgs84(point.x, point.y, point.z, latitude, longitude, height);
}

// In real-time mode the point's WGS 84 position goes to the receiver and monitoring is armed. In
// post-processing mode the point is occupied for TimeOnPoint seconds behind a progress dialog, and
// no position is sent.
void CKVBDoc::OnInitFromKnownPoint() {
    AppSettings& settings = Settings();
    ready = 0;
    MapPoint point;
    int layerIndex = -1, feature = -1;
    if (!ChooseKnownPoint(point, layerIndex, feature, false)) {
        ready = 1;
        return;
    }
    // Emptied first, so that slots the read does not fill are not left with values of an earlier
    // point.
    for (AttributeValue& value : knownPointValues_)
        SetAttributeText(value, L"");
    static_cast<VectorLayer*>(jobMap_->GetVectorLayer(layerIndex))
        ->GetStorage()
        ->ReadAttributes(feature, knownPointValues_, nullptr);
    const std::wstring name = knownPointValues_[0].text, description = knownPointValues_[1].text;
    if (settings.SurveyMode == 0) {
        double latitude = 0, longitude = 0, height = 0;
        JobToWgs84(point, latitude, longitude, height);
        const int model = ReceiverModel();
        WithReceiver([&](GpsCom& gps) {
            gps.SetDynamics(2);
            if (!IsNewModel(model))
                gps.SetArrayMode(false);
            gps.SetKnownPoint(latitude, longitude, height, 2);
        });
        if (settings.RecRawData) {
            // A bar point still pending is stored, which also ends its occupation, before the
            // known point's occupation begins.
            if (initialisationPointPending) {
                StoreCurrentInitialisationPoint();
                initialisationPointPending = false;
            }
            WithReceiver([&](GpsCom& gps) { gps.StartOccupation0(kKnownPointOccupation, name, description); });
            // Left open on purpose: CloseInitialisationOccupation ends it later, using
            // knownPointValues_.
            initialisationOccupationOpen = true;
        }
        initialisationMonitoring = true;
    } else {
        StartRawRecording();
        // With no time set, only the raw recording is started and no occupation is marked in it.
        if (settings.TimeOnPoint > 0) {
            WithReceiver([&](GpsCom& gps) { gps.StartOccupation0(kKnownPointOccupation, name, description); });
            GPSProcess::ThreadHandler& handler = process_.Handler();
            // Averaging starts before the dialog opens, because the dialog follows the handler's
            // progress through counters.
            handler.StartAveraging(settings.TimeOnPoint);
            ProcessorCounters counters(handler);
            CSurveyLoggingDlg dialog(counters);
            dialog.totalSeconds = settings.TimeOnPoint;
            dialog.title = ui::LoadString(IDS_INITIALIZING);
            if (jobKind_ == kSurveyJob)
                dialog.site = name;
            // Cancelling drops the averaging, but the occupation was already opened and is still
            // ended below.
            if (dialog.DoModal() != ui::IdOk)
                handler.ClearAveraging();
            WithReceiver([&](GpsCom& gps) { gps.StartOccupation1(kKnownPointOccupation, name, description); });
        }
    }
    ready = 1;
}

// The mapping menu's version accepts a point from any layer. It sends the position and arms
// monitoring without looking at SurveyMode, and it records no occupation.
void CKVBDoc::OnInitFromKnownPoint2() {
    ready = 0;
    MapPoint point;
    int layerIndex = -1, feature = -1;
    if (ChooseKnownPoint(point, layerIndex, feature, true)) {
        double latitude = 0, longitude = 0, height = 0;
        JobToWgs84(point, latitude, longitude, height);
        WithReceiver([&](GpsCom& gps) { gps.SetKnownPoint(latitude, longitude, height, 2); });
        initialisationMonitoring = true;
    }
    ready = 1;
}

// Lets the user give the receiver's initial position and passes it on in the job's plane
// coordinates as well.
void CKVBDoc::OnGpsInitPosition() {
    ready = 0;
    CGpsInitDlg dialog(Receiver());
    if (const CKVBApp* app = GetKVBApp())
        dialog.unitLabel = app->ShortUnitName;
    if (dialog.DoModal() == ui::IdOk) {
        double x = 0, y = 0, z = 0;
        bool converted;
        {
            // The lock covers the conversion alone; the inner block releases it before SetLocalXY
            // is called.
            CriticalSection::Lock lock(process_.Handler().TransformationLock);
            converted = jobSystem_.FromWgs84(dialog.latitude, dialog.longitude, dialog.altitude, x, y, z);
        }
        // The altitude takes part in the conversion, but only x and y are handed on. If the
        // conversion fails, the local position stays as it was.
        if (converted)
            process_.Handler().SetLocalXY(x, y);
    }
    ready = 1;
}
