// CNtripStationDialog ("NTRIP Stations"): the stations of a loaded source table with their whole
// distance from the receiver's position, sorted by mount point; OK returns the chosen station's
// mount point, identifier and nmea flag. "Details..." runs CNtripStationDetailDialog ("NTRIP
// Station Details") with every field of the selected station.
#pragma once

#include "app/config/ntrip_station.h"
#include "app/forms/report_ctrl.h"
#include "platform/ui/dialog.h"

#include <memory>
#include <string>
#include <vector>

class GpsCom;
class CNtripStationDialog;

class CNtripStationDetailDialog : public ui::Dialog {
public:
    explicit CNtripStationDetailDialog(CNtripStationDialog& parent);
    bool OnInitDialog() override;

private:
    CNtripStationDialog& parent_;
    CReportCtrl list_;
};

class CNtripStationDialog : public ui::Dialog {
public:
    // `stations` is not owned and must outlive the dialog.
    CNtripStationDialog(GpsCom* receiver, const NtripStationList* stations, ui::Window* owner);
    ~CNtripStationDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;

    std::wstring chosenMountPoint;
    std::wstring chosenIdentifier;
    int chosenNmea = 0;

    // The station "Details..." shows, with its distance set.
    NtripStation currentStation;
    bool miles = false;

    CReportCtrl& List() { return list_; }

private:
    void OnDetails();
    bool FindStation(const std::wstring& mountPoint, NtripStation& station, int& index) const;

    GpsCom* receiver_;
    const NtripStationList* stations_;
    std::unique_ptr<CNtripStationDetailDialog> details_;
    std::vector<double> distances_; // whole distance per station, in list order
    CReportCtrl list_;
};
