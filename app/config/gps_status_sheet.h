// The receiver's satellite tracking on screen: CGpsStatusSheet (the "Status..." command) with the
// local position page, "Satellites" (a sky plot) and "Signal" (signal bar charts); and
// CGpsStatusDlg ("Satellite Tracking Status"), a sky plot over signal bars. Each copies the
// receiver's satellite table on its timer and hands it to its controls; without a receiver driver
// the timers do nothing.
#pragma once

#include "app/config/azimuth_elevation.h"
#include "app/config/signal_quality.h"
#include "app/forms/local_pos_page.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"

class GpsCom;

class CSatellitesPage : public ui::PropertyPage {
public:
    explicit CSatellitesPage(GpsCom* receiver);
    bool OnInitDialog() override;
    void OnTimer(int id) override;

    GpsCom* receiver;
    int constellationMask = gnss_status::kMaskGps;
    CAzimuthElevation skyPlot;
    GpsSatelliteTable table;
    int count = 0;
};

class CSignalPage : public ui::PropertyPage {
public:
    explicit CSignalPage(GpsCom* receiver);
    bool OnInitDialog() override;
    void OnTimer(int id) override;

    GpsCom* receiver;
    int constellationMask = gnss_status::kMaskGps;
    CSignalQuality chart;
    GpsSatelliteTable table;
    int count = 0;
};

class CGpsStatusSheet : public ui::PropertySheet {
public:
    // The pages in the order local position, Satellites, Signal; both satellite pages take the
    // constellations the receiver has enabled.
    CGpsStatusSheet(LocalPositionSource& document, GpsCom* receiver, const std::wstring& caption,
                    ui::Window* parent = nullptr, int startPage = 0);

    GpsCom* receiver;
    int constellationMask = 0;
    CLocalPosPage localPosition;
    CSatellitesPage satellites;
    CSignalPage signal;
};

class CGpsStatusDlg : public ui::Dialog {
public:
    explicit CGpsStatusDlg(GpsCom* receiver, ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnTimer(int id) override;

    CSignalQuality chart;
    CAzimuthElevation skyPlot;
    GpsSatelliteTable table;
    int count = 0;
    GpsCom* receiver;
};
