// CConfigDlg ("Configuration"): the role of the receiver, base or rover, and "Settings...", which
// opens that role's receiver sheet. The dialog carries one copy of every configuration value: its
// owner fills it, each sheet edits it (a fresh sheet at every press, so both roles' values live in
// the dialog until it closes), and the owner takes the values back after OK. The receiver page may
// connect another receiver while the sheet is open; the dialog then knows its port however the
// sheet ended.
#pragma once

#include "app/config/base_pos_page.h"
#include "app/config/gps_receiver_page.h"
#include "app/forms/receiver_access.h"
#include "app/frame/app_settings.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"

#include <string>

class CGpsConfigSheet;
class Map;

class CConfigDlg : public ui::Dialog {
public:
    explicit CConfigDlg(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnSettings();

    // The document's receiver driver, asked at each use.
    ReceiverAccess receiver;
    // The configuration settings, edited in place (ConfigType is the role: 0 base, 1 rover); the
    // fields outside the configuration are not used, but SurveyMode chooses the sheet's pages.
    AppSettings settings;
    int radioType = 10;         // the UHF radio type; 10 while not known
    std::wstring connectedPort; // the connected receiver's port or device string; empty without one
    std::wstring internalPort;  // the handheld's internal receiver port
    int deviceClass = 2;
    int distUnits = 0; // DistUnits, for the antenna height
    std::wstring distanceUnitName;
    Map* jobMap = nullptr;
    bool geographic = false;
    bool shapefileJob = false;
    // The base position in job coordinates in the display unit (degrees for a geographic job).
    double baseX = 0, baseY = 0, baseZ = 0;

    // Set by the owner: the switch to another receiver, the Bluetooth scan of "Add" (empty: the
    // Bluetooth Scan dialog), and the job's positions and units for the base position page.
    CGpsReceiverPage::ReplaceReceiver replaceReceiver;
    CGpsReceiverPage::ScanForDevice scanForDevice;
    BasePositionServices basePosition;

private:
    void ToPages(CGpsConfigSheet& sheet) const;
    void FromPages(const CGpsConfigSheet& sheet);

    ui::ComboBox roleList_;
    gdi::Font buttonFont_;
};
