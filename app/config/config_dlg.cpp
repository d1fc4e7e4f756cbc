/*
 * Edits a copy of the configuration for the base or the rover role through a property sheet. The
 * role list's index becomes settings.ConfigType; OnSettings builds a sheet for that role, ToPages
 * fills its pages, the sheet runs modally, and FromPages takes the values back when it was left
 * with OK. The two copy methods mirror each other, so a value the user can edit needs a line in
 * both. Settings that exist once per role are reached through a table of member pointers, which
 * lets the same lines serve base and rover.
 */
#include "app/config/config_dlg.h"

#include "app/config/base_config_resources.h"
#include "app/config/gps_config_sheet.h"
#include "app/config/links/bluetooth_scan.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/screen.h"

namespace {

// The settings one role's sheet edits on the receiver, antenna and recording pages.
struct RoleSettings {
    // Each entry is a pointer to a member, not a value: settings.*role.external reads or writes
    // whichever field the chosen table names.
    bool AppSettings::*external;
    std::wstring AppSettings::*comPort;
    std::wstring AppSettings::*bluetoothDevice;
    bool AppSettings::*usesBluetooth;
    double AppSettings::*antennaHeight;
    bool AppSettings::*antennaSlant;
    double AppSettings::*antennaRadius;
    double AppSettings::*antennaOffset;
    std::wstring AppSettings::*antennaName;
    int AppSettings::*rawStorage;
    float AppSettings::*rawInterval;
};

using S = AppSettings;
// The initializers are matched to RoleSettings by position. Height, radius and offset are all
// doubles, so two of them swapped would still compile and would silently exchange the values; keep
// the order of the struct here and in kRoverSettings.
constexpr RoleSettings kBaseSettings{
    &S::IsExternalGpsBase,          &S::LastUsedExternalBaseComPort, &S::LastUsedBaseBluetoothAddress,
    &S::IsUsedBaseBluetoothAddress, &S::BaseAntennaHeight,           &S::BaseAntennaSlant,
    &S::BaseAntennaRadius,          &S::BaseAntennaVerticalOffset,   &S::BaseAntennaName,
    &S::BaseRawDataStorage,         &S::BaseRawDataIntervalExtended};
constexpr RoleSettings kRoverSettings{&S::IsExternalGps,
                                      &S::LastUsedExternalRoverComPort,
                                      &S::LastUsedRoverBluetoothAddress,
                                      &S::IsUsedRoverBluetoothAddress,
                                      &S::AntennaHeight,
                                      &S::AntennaSlant,
                                      &S::AntennaRadius,
                                      &S::AntennaVerticalOffset,
                                      &S::AntennaName,
                                      &S::RawDataStorage,
                                      &S::RawDataIntervalExtended};

constexpr int kBase = 0;
constexpr int kSlant = 0, kVertical = 1; // the antenna page's measurement

} // namespace

CConfigDlg::CConfigDlg(ui::Window* parent) : ui::Dialog(IDD_CONFIG_DIALOG, parent) {
    OnCommand(IDC_CONFIG_SETTINGS, [this] { OnSettings(); });
}

bool CConfigDlg::OnInitDialog() {
    // The position in the list is the stored role: Base must be added first to get index 0, which
    // is kBase, and Rover second to get 1.
    Attach(IDC_CONFIG_ROLE, roleList_);
    roleList_.AddString(L"Base");
    roleList_.AddString(L"Rover");
    // The negative height asks GDI for a character height rather than a cell height. At 96 dpi,
    // 9.75 points give 9.75 * 96 / 72 = 13 pixels, so -13 is passed; 700 is the bold weight.
    buttonFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    if (ui::Control* button = Item(IDC_CONFIG_SETTINGS))
        button->SetFont(buttonFont_);
    return ui::Dialog::OnInitDialog();
}

void CConfigDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxComboIndex(dx, IDC_CONFIG_ROLE, settings.ConfigType);
}

void CConfigDlg::OnSettings() {
    // The list is read directly, so the sheet follows the role shown now, whether or not a data
    // exchange has stored it yet. With nothing selected the index is negative and the previous
    // role stays.
    if (roleList_.GetCurSel() >= 0)
        settings.ConfigType = roleList_.GetCurSel();
    // Any role other than 0 opens the rover's sheet. In the same way only SurveyMode 0 gives a
    // real-time sheet.
    const int base = settings.ConfigType == kBase ? 1 : 0;
    const int realTime = settings.SurveyMode == 0 ? 1 : 0;
    CGpsConfigSheet sheet(receiver, realTime, base, L"", nullptr, 0, shapefileJob);
    ToPages(sheet);
    // Leaving the sheet any other way than with OK drops the page values, and the settings stay as
    // they were before the press.
    if (sheet.DoModal() == ui::IdOk)
        FromPages(sheet);
    // The receiver page may have connected another receiver before the sheet was left.
    connectedPort = sheet.receiverPage.connectedPort;
}

// Fills the pages from the dialog's values and leaves the dialog itself unchanged. The antenna's
// radius and vertical offset are not handed over, only its name; FromPages reads all three from
// the antenna selected on the page.
void CConfigDlg::ToPages(CGpsConfigSheet& sheet) const {
    // The role comes from the sheet rather than from ConfigType, so both copy methods use the
    // table that matches the pages this sheet was built for.
    const bool base = sheet.base != 0;
    const RoleSettings& role = base ? kBaseSettings : kRoverSettings;
    const bool external = settings.*role.external;

    CGpsReceiverPage& receiverPage = sheet.receiverPage;
    receiverPage.receiverKind = external ? 1 : 0;
    receiverPage.externalComPort = settings.*role.comPort;
    receiverPage.bluetoothDevice = settings.*role.bluetoothDevice;
    receiverPage.usesBluetooth = settings.*role.usesBluetooth ? 1 : 0;
    receiverPage.knownDevices = settings.ListBluetoothDevices;
    receiverPage.connectedPort = connectedPort;
    receiverPage.internalPort = internalPort;
    receiverPage.deviceClass = deviceClass;
    receiverPage.replaceReceiver = replaceReceiver;
    // "Add" scans with the handheld's own Bluetooth dialog unless the owner gave another scan.
    receiverPage.scanForDevice = scanForDevice ? scanForDevice
                                               : [&receiverPage](const std::vector<std::wstring>& listed,
                                                                 std::wstring& chosen) {
                                                     // The page reference captured here stays valid
                                                     // because the function is stored in that same page
                                                     // and runs while its sheet is open. The page is also
                                                     // the scan dialog's parent.
                                                     CBluetoothScan scan(&listed, &receiverPage);
                                                     if (scan.DoModal() != ui::IdOk)
                                                         return false;
                                                     // Written only after OK, so a cancelled scan leaves
                                                     // the caller's string untouched.
                                                     chosen = scan.chosen;
                                                     return true;
                                                 };

    CAntennaHeightPage& antenna = sheet.antennaPage;
    antenna.height = settings.*role.antennaHeight;
    // The flag and the page's index run opposite ways: a slant flag of true becomes 0 and false
    // becomes 1. FromPages reverses this by comparing with kSlant.
    antenna.measurement = settings.*role.antennaSlant ? kSlant : kVertical;
    antenna.SelectAntennaByName(settings.*role.antennaName);
    antenna.distUnits = distUnits;
    // This follows the receiver kind as it was when the sheet was opened, as do the
    // externalReceiver flags of the pages below.
    antenna.offerOwnAntenna = external ? 1 : 0;

    CRawDataPage& raw = sheet.rawDataPage;
    raw.storage = settings.*role.rawStorage;
    raw.record = settings.RecRawData ? 1 : 0;
    raw.interval = settings.*role.rawInterval;
    raw.externalReceiver = external ? 1 : 0;

    // Only the pages of the sheet's own role are filled. The others keep their initial values,
    // which is why FromPages must branch on the role in the same way.
    if (base) {
        antenna.virtualAntenna = settings.VirtualAntenna ? 1 : 0;
        antenna.showVirtualAntenna = 1;

        CGpsBasePosPage& position = sheet.basePosPage;
        position.jobMap = jobMap;
        position.geographic = geographic ? 1 : 0;
        position.unitLabel = distanceUnitName;
        // The coordinates come from the dialog's own members, not from settings, and are passed
        // without conversion; jobMap, the geographic flag and the unit label tell the page how to
        // read them.
        position.x = baseX;
        position.y = baseY;
        position.height = baseZ;
        position.siteName = settings.BaseSiteId;
        position.services = basePosition;

        CGpsBaseDataLinkPage& link = sheet.baseDataLinkPage;
        link.linkKind = settings.BaseDataLink;
        link.networkProtocol = settings.NetworkProtocol;
        // The radio type is a member of the dialog too, unlike the other link values, which belong
        // to settings.
        link.uhfRadioType = radioType;
        link.gsmPin = settings.GsmPinCode;
        link.gprsAccessPoint = settings.GprsAccessPoint;
        link.gprsUser = settings.GprsUser;
        link.gprsPassword = settings.GprsPassword;
        link.ntripAddress = settings.NtripAddress;
        link.ntripPort = settings.NtripPort;
        link.ntripUser = settings.NtripUser;
        link.ntripPassword = settings.NtripPassword;
        link.ntripMountPoint = settings.NtripMountPoit;
        link.ipAddress = settings.IpAddress;
        link.ipPort = settings.IpPort;
        link.externalPort = settings.ExternalPort;
        link.externalReceiver = external ? 1 : 0;

        sheet.baseFormatPage.format = settings.BaseFormat;
        sheet.baseIdPage.stationId = settings.BaseStationId;
    } else {
        CRealTimeDiffPage& corrections = sheet.realTimeDiffPage;
        corrections.externalReceiver = external ? 1 : 0;
        corrections.longRangeDevices = settings.ListBluetoothLongRangeDevices;
        corrections.lastLongRangeDevice = settings.LastUsedBluetoothLongRangeName;
        sheet.roverAdvancedPage.rtcmCoordTransform = settings.RTCMCoordTransform ? 1 : 0;
    }
}

// Takes the edited values back after OK. Inputs that merely inform the pages, such as distUnits,
// deviceClass and internalPort, are not read back, and connectedPort is left to OnSettings because
// it must be taken after a cancelled sheet too.
void CConfigDlg::FromPages(const CGpsConfigSheet& sheet) {
    const bool base = sheet.base != 0;
    const RoleSettings& role = base ? kBaseSettings : kRoverSettings;

    const CGpsReceiverPage& receiverPage = sheet.receiverPage;
    // Only kind 1 counts as an external receiver; any other value stores false.
    settings.*role.external = receiverPage.receiverKind == 1;
    settings.*role.comPort = receiverPage.externalComPort;
    settings.*role.bluetoothDevice = receiverPage.bluetoothDevice;
    settings.*role.usesBluetooth = receiverPage.usesBluetooth != 0;
    // The device list is not part of RoleSettings: both roles share it, so a change made in the
    // base's sheet is there when the rover's is opened next. RecRawData is shared in the same way.
    settings.ListBluetoothDevices = receiverPage.knownDevices;

    const CAntennaHeightPage& antenna = sheet.antennaPage;
    settings.*role.antennaHeight = antenna.height;
    settings.*role.antennaSlant = antenna.measurement == kSlant;
    // Fills three settings in one call, so the stored radius and offset belong to the stored
    // antenna name.
    antenna.GetSelectedAntenna(settings.*role.antennaName, settings.*role.antennaRadius, settings.*role.antennaOffset);

    const CRawDataPage& raw = sheet.rawDataPage;
    settings.*role.rawStorage = raw.storage;
    settings.RecRawData = raw.record != 0;
    settings.*role.rawInterval = raw.interval;

    // A rover sheet's base pages were never filled, so copying them back without this test would
    // overwrite the base's position, link and station settings with the pages' initial values.
    if (base) {
        settings.VirtualAntenna = antenna.virtualAntenna != 0;

        const CGpsBasePosPage& position = sheet.basePosPage;
        baseX = position.x;
        baseY = position.y;
        baseZ = position.height;
        settings.BaseSiteId = position.siteName;

        const CGpsBaseDataLinkPage& link = sheet.baseDataLinkPage;
        settings.BaseDataLink = link.linkKind;
        settings.NetworkProtocol = link.networkProtocol;
        radioType = link.uhfRadioType;
        settings.GsmPinCode = link.gsmPin;
        settings.GprsAccessPoint = link.gprsAccessPoint;
        settings.GprsUser = link.gprsUser;
        settings.GprsPassword = link.gprsPassword;
        settings.NtripAddress = link.ntripAddress;
        settings.NtripPort = link.ntripPort;
        settings.NtripUser = link.ntripUser;
        settings.NtripPassword = link.ntripPassword;
        settings.NtripMountPoit = link.ntripMountPoint;
        settings.IpAddress = link.ipAddress;
        settings.IpPort = link.ipPort;
        settings.ExternalPort = link.externalPort;

        settings.BaseFormat = sheet.baseFormatPage.format;
        settings.BaseStationId = sheet.baseIdPage.stationId;
    } else {
        // The same holds the other way round: these pages were filled for a rover sheet only.
        const CRealTimeDiffPage& corrections = sheet.realTimeDiffPage;
        settings.ListBluetoothLongRangeDevices = corrections.longRangeDevices;
        settings.LastUsedBluetoothLongRangeName = corrections.lastLongRangeDevice;
        settings.RTCMCoordTransform = sheet.roverAdvancedPage.rtcmCoordTransform != 0;
    }
}
