// The Configuration command: the receiver and link settings through the configuration dialog, the
// base position shown in job coordinates and taken back in WGS 84, and the receiver replaced when
// its port changed, then configured again.
#include "app/config/config_dlg.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "app/receiver/socket_gps_com.h"
#include "app/receiver/zeb_gps_com.h"
#include "platform/ui/message_box.h"

#include <cmath>

namespace {

constexpr double kNoBasePosition = 999999.0;

double RoundToMillimetre(double v) { return std::floor(v * 1000.0 + 0.5) * 0.001; }

template <class... Fields> void Copy(AppSettings& to, const AppSettings& from, Fields... fields) {
    ((to.*fields = from.*fields), ...);
}

// The job system on the standard WGS 84 realisation, and the processor told to choose again on its
// next epoch: the base position is a WGS 84 position of the standard realisation.
void UseStandardRealisation(CKVBDoc& doc) {
    doc.CoordSystem().UseDefaultWgs84();
    doc.Process().Handler().realisationFlag.store(false);
}

} // namespace

void CKVBApp::ShowBasePosition(CKVBDoc& doc, double& x, double& y, double& z) const {
    JobCoordSystem& job = doc.CoordSystem();
    x = y = z = 0;
    if (BaseLat != kNoBasePosition && BaseLon != kNoBasePosition && BaseAlt != kNoBasePosition) {
        CriticalSection::Lock lock(doc.Process().Handler().TransformationLock);
        UseStandardRealisation(doc);
        job.FromWgs84(BaseLat, BaseLon, BaseAlt, x, y, z);
    } else {
        doc.GetCurrentPosition(x, y, z);
    }
    const double unitsPerMetre = job.MetresToLinearUnit(1.0);
    if (!job.IsGeographic()) {
        x = RoundToMillimetre(doc.MetresToDistUnits(x / unitsPerMetre));
        y = RoundToMillimetre(doc.MetresToDistUnits(y / unitsPerMetre));
    }
    z = RoundToMillimetre(doc.MetresToDistUnits(z / unitsPerMetre));
}

void CKVBApp::TakeBasePosition(CKVBDoc& doc, double x, double y, double z) {
    JobCoordSystem& job = doc.CoordSystem();
    z = job.MetresToLinearUnit(doc.DistUnitsToMetres(z));
    if (!job.IsGeographic()) {
        x = job.MetresToLinearUnit(doc.DistUnitsToMetres(x));
        y = job.MetresToLinearUnit(doc.DistUnitsToMetres(y));
    }
    CriticalSection::Lock lock(doc.Process().Handler().TransformationLock);
    UseStandardRealisation(doc);
    double latitude = 0, longitude = 0, height = 0;
    // A position the job system cannot convert leaves the stored one as it was.
    if (job.ToWgs84(x, y, z, latitude, longitude, height)) {
        BaseLat = latitude;
        BaseLon = longitude;
        BaseAlt = height;
    }
}

void CKVBApp::OnConfiguration() {
    CKVBDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    doc->ready = 0;
    using S = AppSettings;
    CConfigDlg dialog(GetMainWindow());
    // The pages ask for the document's driver at each use: the receiver page may replace it.
    dialog.receiver = [doc] { return doc->Receiver(); };
    dialog.replaceReceiver = [doc](std::unique_ptr<GpsCom> driver, const std::wstring& openName) {
        return doc->ReplaceReceiver(std::move(driver), openName);
    };
    const std::wstring oldPort = ReceiverConnected ? GetReceiverPort() : std::wstring();
    dialog.connectedPort = oldPort;
    dialog.internalPort = GetInternalReceiverPort(DeviceClass);
    dialog.deviceClass = DeviceClass;
    dialog.distUnits = DistUnits;
    // The three connect requests are only taken back: the dialog starts with them off.
    dialog.settings = static_cast<const AppSettings&>(*this);
    dialog.settings.DialGsm = dialog.settings.ConnectNtrip = dialog.settings.ConnectIp = false;
    dialog.radioType = RadioType;
    dialog.jobMap = &doc->GetJobMap();
    dialog.geographic = doc->CoordSystem().IsGeographic();
    dialog.shapefileJob = doc->GetJobKind() == CKVBDoc::kSurveyShapeJob;
    dialog.distanceUnitName = ShortUnitName;
    BasePositionServices& services = dialog.basePosition;
    services.currentPosition = [doc](double& x, double& y, double& z) { return doc->GetCurrentPosition(x, y, z); };
    services.currentPositionXY = [doc](double& x, double& y) { return doc->GetCurrentPositionXY(x, y); };
    services.metresToDistUnits = [doc](double metres) { return doc->MetresToDistUnits(metres); };
    services.distUnitsToMetres = [doc](double distance) { return doc->DistUnitsToMetres(distance); };
    services.metresToLinearUnit = [doc](double metres) { return doc->CoordSystem().MetresToLinearUnit(metres); };
    services.jobOpen = [doc] { return doc->GetJobKind() != CKVBDoc::kNoJob; };
    ShowBasePosition(*doc, dialog.baseX, dialog.baseY, dialog.baseZ);

    if (dialog.DoModal() == ui::IdOk) {
        const AppSettings& edited = dialog.settings;
        Copy(*this, edited, &S::IsExternalGps, &S::IsExternalGpsBase, &S::ConfigType);
        RadioType = dialog.radioType;
        Copy(*this, edited, &S::ListBluetoothDevices, &S::ListBluetoothLongRangeDevices,
             &S::LastUsedBluetoothLongRangeName, &S::AntennaSlant, &S::AntennaRadius, &S::AntennaHeight,
             &S::AntennaVerticalOffset, &S::AntennaName, &S::BaseAntennaSlant, &S::BaseAntennaRadius,
             &S::BaseAntennaHeight, &S::BaseAntennaVerticalOffset, &S::BaseAntennaName, &S::VirtualAntenna,
             &S::BaseSiteId);
        TakeBasePosition(*doc, dialog.baseX, dialog.baseY, dialog.baseZ);
        Copy(*this, edited, &S::BaseDataLink, &S::NetworkProtocol, &S::GsmPinCode, &S::GprsAccessPoint,
             &S::GprsUser, &S::GprsPassword, &S::NtripAddress, &S::NtripPort, &S::NtripUser, &S::NtripPassword,
             &S::NtripMountPoit, &S::IpAddress, &S::ConnectNtrip, &S::ConnectIp, &S::IpPort, &S::DialGsm,
             &S::ExternalPort, &S::BaseFormat, &S::BaseStationId, &S::RecRawData, &S::RawDataIntervalExtended,
             &S::IsUsedRoverBluetoothAddress, &S::IsUsedBaseBluetoothAddress, &S::RawDataStorage,
             &S::BaseRawDataIntervalExtended, &S::BaseRawDataStorage, &S::RTCMCoordTransform,
             &S::LastUsedExternalRoverComPort, &S::LastUsedRoverBluetoothAddress, &S::LastUsedExternalBaseComPort,
             &S::LastUsedBaseBluetoothAddress);
        SaveSettings();
    }

    // The receiver page may have connected another receiver, kept even when the dialog was
    // cancelled: what counts is the port connected now against the one the settings select.
    std::wstring port = GetReceiverPort();
    if (port != dialog.connectedPort) {
        // The new driver keeps its own receiver kind and NMEA rate.
        std::unique_ptr<GpsCom> driver;
        if (UsesBluetoothReceiver()) {
            driver = std::make_unique<SocketGpsCom>();
        } else {
            driver = std::make_unique<ZebGpsCom>();
            port += L":";
        }
        if (!doc->ReplaceReceiver(std::move(driver), port)) {
            ui::MessageBoxById(IDS_CANNOT_CONNECT_GPS);
            doc->ready = 1;
            return;
        }
    }
    ConfigureReceiver();
    doc->ready = 1;
}
