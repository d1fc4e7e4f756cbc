// The document's work on each tick of the view: locator readings, the spoken fix status, the
// status alerts and the end of an RTK initialisation. Each alert is a two-state machine on its own
// flag, set before its message shows: a message's nested loop keeps the timer ticking, and the
// flag keeps that tick from showing the message again.
#include "app/frame/kvb_doc.h"

#include "app/config/averaging_dlg.h"
#include "app/coordsys/coordinate_system_dlg.h"
#include "app/frame/document_position.h"
#include "app/frame/kvb_app.h"
#include "app/frame/resource_ids.h"
#include "app/map/locator_layers.h"
#include "platform/ui/message_beep.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

#include <cwchar>

namespace {

enum StringId {
    IDS_POINT_LIMIT = 455,
    IDS_LOGGING_STOPPED = 456,
    IDS_CANNOT_RECORD_RAW_CARD = 479,
    IDS_INITIALISATION_COMPLETED = 523,
    IDS_NO_ANTENNA = 822,
    IDS_ANTENNA_CONNECTED = 823,
    IDS_ANTENNA_SHORTED = 824,
    IDS_LOSS_OF_LOCK = 834,
    IDS_CANNOT_SAVE_DATA = 580,
};

constexpr int kPointLimit = 10000;
constexpr int kFixed = 5;

// One alert's two states: true when the condition has just come (the flag is set before the
// message shows); the flag clears when the condition goes.
bool RaiseOnce(bool condition, bool& shown) {
    if (!condition) {
        shown = false;
        return false;
    }
    if (shown)
        return false;
    shown = true;
    return true;
}

void CopyName(LocatorData& record, const std::wstring& name) {
    std::wcsncpy(record.name, name.c_str(), std::size(record.name) - 1);
    record.name[std::size(record.name) - 1] = L'\0';
}

} // namespace

void CKVBDoc::ProcessLocatorRecords() {
    // The job's path, not its map's file name: CSV, shapefile and DXF maps keep none of their own.
    if (locatorBusy_ || GetPathName().empty())
        return;
    // Each driver is asked: a reading not used this tick is consumed all the same.
    const bool marker = markerLocator_.GetLatestData(markerRecord_);
    const bool cable = rd8000_.GetLatestData(cableRecord_);
    const bool vloc = vlocPro_.GetLatestData(vlocRecord_);
    if (!marker && !cable && !vloc)
        return;
    locatorBusy_ = true;
    if (jobMap_->GetLayerCount() == 0) {
        CCoordinateSystemDlg dialog(jobSystem_, Settings().DistUnits);
        int answer;
        {
            CriticalSection::Lock lock(process_.Handler().TransformationLock);
            answer = dialog.DoModal();
        }
        if (answer != ui::IdOk) {
            locatorBusy_ = false;
            return;
        }
        ApplyJobCoordinateSystem();
    }
    auto values = std::make_unique<AttributeValue[]>(kAttributeSlots);
    for (int k = 0; k < kAttributeSlots; ++k)
        SetAttributeText(values[k], L"");
    const std::wstring& path = GetPathName();
    const size_t slash = path.rfind(L'\\');
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(L'.');
    const std::wstring layerName =
        path.substr(start, dot == std::wstring::npos || dot < start ? std::wstring::npos : dot - start) + L"_loc";
    int index;
    if (marker) {
        index = FindOrCreateMarkerLocatorLayer(markerRecord_, *jobMap_, values.get(), path, &locatorFailuresTold_);
    } else if (cable) {
        CopyName(cableRecord_, layerName);
        index = FindOrCreateRD8000Layer(cableRecord_, *jobMap_, values.get(), path, &locatorFailuresTold_);
    } else {
        CopyName(vlocRecord_, layerName);
        index = FindOrCreateVLocProLayer(vlocRecord_, *jobMap_, values.get(), path, &locatorFailuresTold_);
    }
    const int seconds = Settings().AveragingTime;
    if (index >= 0 && index < jobMap_->GetVectorLayerCount() && seconds > 0) {
        auto* layer = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(index));
        GPSProcess::ThreadHandler& handler = process_.Handler();
        handler.StartAveraging(seconds);
        ProcessorCounters counters(handler);
        DocumentPosition position(*this);
        CAveragingDlg dialog(counters, position, [this] { ShowFeatureProperties(); });
        dialog.totalSeconds = seconds;
        if (dialog.DoModal() == ui::IdOk) {
            double x, y, z;
            handler.GetAveragedPosition(x, y, z);
            layer->GetStorage()->AddPoint(MapPoint{x, y, z}, values.get(), nullptr);
            ui::MessageBeep(ui::MbIconInformation); // the asterisk
        }
    }
    locatorBusy_ = false;
}

int CKVBDoc::CurrentFixStatus() {
    double x, y, z;
    GpsPositionRecord record{};
    // An epoch without a fix publishes no record: the last one stays, so validity tells.
    return process_.Handler().GetPosition(x, y, z, record) ? record.fixStatus : 0;
}

void CKVBDoc::AnnounceFixChange() {
    if (!Settings().EnableVoiceGuidance || voice_->IsSpeaking())
        return;
    const int fix = CurrentFixStatus();
    if (fix == lastAnnouncedFix_)
        return;
    lastAnnouncedFix_ = fix;
    if (fix >= 1 && fix <= 5) {
        voice_->Stop();
        voice_->SpeakPhrase(102 + fix);
    }
}

void CKVBDoc::CheckStatusAlerts() {
    CheckPointLimit();
    CheckTrajectoryStore();
    CheckRawDataAlert();
    CheckAntennaAlerts();
    CheckLossOfLock();
}

void CKVBDoc::CheckPointLimit() {
    LoggingSlot& slot = slots[currentSlot];
    if (!slot.line || slot.line->GetPointCount() < kPointLimit || pointLimitBusy_)
        return;
    pointLimitBusy_ = true;
    ui::MessageBox(ui::LoadString(IDS_POINT_LIMIT) + L"\n" + ui::LoadString(IDS_LOGGING_STOPPED));
    StopLogging();
    pointLimitBusy_ = false;
}

void CKVBDoc::CheckTrajectoryStore() {
    // The position thread goes on trying; a point stored again re-arms the alert.
    if (RaiseOnce(logStates_[currentSlot].StoreFailed(), trajectoryAlertShown_))
        ui::MessageBoxById(IDS_CANNOT_SAVE_DATA);
}

void CKVBDoc::CheckRawDataAlert() {
    AppSettings& settings = Settings();
    if (!settings.RecRawData)
        return;
    if (!process_.Handler().IsRecording()) {
        rawDataAlertShown_ = false;
        return;
    }
    if (rawDataAlertShown_)
        return;
    rawDataAlertShown_ = true;
    settings.RecRawData = false;
    const int storage = settings.ConfigType != 0 ? settings.RawDataStorage : settings.BaseRawDataStorage;
    ui::MessageBoxById(storage == 1 ? static_cast<int>(IDS_CANNOT_RECORD_RAW_CARD)
                                    : static_cast<int>(IDS_CANNOT_RECORD_RAW));
}

void CKVBDoc::CheckAntennaAlerts() {
    GpsCom* gps = receiver_.get();
    if (gps == nullptr || !gps->HasAntennaStatus())
        return;
    if (gps->IsExternalAntennaConnected()) {
        noAntennaShown_ = false;
        if (!antennaConnectedShown_) {
            antennaConnectedShown_ = true;
            ui::MessageBoxById(IDS_ANTENNA_CONNECTED, ui::MbOk | ui::MbIconInformation);
        }
    } else {
        antennaConnectedShown_ = false;
        if (!noAntennaShown_) {
            noAntennaShown_ = true;
            ui::MessageBoxById(IDS_NO_ANTENNA);
        }
    }
    if (gps->IsExternalAntennaShorted()) {
        if (!antennaShortedShown_) {
            antennaShortedShown_ = true;
            ui::MessageBoxById(IDS_ANTENNA_SHORTED);
        }
    } else {
        antennaShortedShown_ = false;
    }
}

void CKVBDoc::CheckLossOfLock() {
    double x, y, z;
    GpsPositionRecord record{};
    const bool valid = process_.Handler().GetPosition(x, y, z, record);
    if (RaiseOnce(!(valid && record.satellitesUsed >= 4), lossOfLockShown_))
        ui::MessageBoxById(IDS_LOSS_OF_LOCK);
}

void CKVBDoc::CheckInitialisationEnd() {
    if (!initialisationMonitoring)
        return;
    double x, y, z;
    GpsPositionRecord record{};
    // An epoch without a fix publishes no record: the last one stays, so validity tells.
    const int fix = process_.Handler().GetPosition(x, y, z, record) ? record.fixStatus : 0;
    if (!initialisationSeenUnfixed) {
        if (fix != kFixed)
            initialisationSeenUnfixed = true;
        return;
    }
    if (fix != kFixed)
        return;
    initialisationMonitoring = false;
    initialisationSeenUnfixed = false;
    const int model = ReceiverModel();
    const AppSettings& settings = Settings();
    const std::wstring name = knownPointValues_[0].text, description = knownPointValues_[1].text;
    const bool closeOccupation = settings.RecRawData && initialisationOccupationOpen;
    WithReceiver([&](GpsCom& gps) {
        if (model != 9 && model != 10)
            gps.SetArrayMode(false);
        gps.SetDynamics(8);
        if (closeOccupation)
            gps.StartOccupation1(1, name, description);
    });
    if (settings.RecRawData) {
        initialisationOccupationOpen = false;
        if (initialisationPointPending) {
            initialisationPointPending = false;
            StoreInitialisationPoint(x, y, z, record);
        }
    }
    ui::MessageBoxById(IDS_INITIALISATION_COMPLETED, ui::MbOk | ui::MbIconInformation);
}
