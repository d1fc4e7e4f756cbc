/*
 * Shows the receiver's satellites as a sky plot and signal bars, on two sheet pages or together in
 * one dialog. OnInitDialog creates and sets up the controls and starts a timer; each tick copies
 * the satellite table, converts it to records and passes them to the control. The sheet's pages
 * follow the enabled constellations, while the dialog treats the satellites as GPS.
 */
#include "app/config/gps_status_sheet.h"

#include "app/config/gnss_status_resources.h"
#include "app/receiver/gps_com.h"
#include "platform/ui/screen.h"

namespace {

// Both sides must reach the limit, so a 640 by 480 landscape screen gets the smaller bitmaps.
bool IsVga() {
    return ui::ScreenWidth() >= 480 && ui::ScreenHeight() >= 640;
}

// The plot settings both places use: 8 points, rings every 15 and spokes every 45 degrees.
void SetUpPlot(CAzimuthElevation& plot, int mask) {
    plot.SetConstellationMask(mask);
    plot.fontSize = 80;
    plot.azimuthStep = 45;
    plot.ringStep = 15;
    plot.labelFormat = L"%d";
    plot.ShowTrack(false);
}

void SetBitmaps(CAzimuthElevation& plot, bool gpsOnly) {
    const auto& ids = IsVga() ? kSymbolBitmapsVga : kSymbolBitmaps;
    static const int kNone[3] = {0, 0, 0};
    // The four rows go in as groups 0 to 3, two per call. For GPS only, group 1 gets zero ids and
    // groups 2 and 3 are not set.
    plot.SetSymbolBitmaps(0, ids[0], 1, gpsOnly ? kNone : ids[1]);
    if (!gpsOnly)
        plot.SetSymbolBitmaps(2, ids[2], 3, ids[3]);
}

} // namespace

CSatellitesPage::CSatellitesPage(GpsCom* receiver) : ui::PropertyPage(IDD_SATELLITES_PAGE), receiver(receiver) {}

bool CSatellitesPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    skyPlot.Create(this, GetClientRect());
    skyPlot.SetText(L"AE");
    skyPlot.Show();
    // The mask is handed over once, so a later change of constellationMask does not reach the
    // plot.
    SetUpPlot(skyPlot, constellationMask);
    SetBitmaps(skyPlot, false);
    SetTimer(1, 1000);
    return true;
}

void CSatellitesPage::OnTimer(int id) {
    if (id != 1 || receiver == nullptr)
        return;
    count = receiver->GetSatellites(table);
    skyPlot.SetSatellites(nullptr, gnss_status::SkyRecords(table, count), true);
}

CSignalPage::CSignalPage(GpsCom* receiver) : ui::PropertyPage(IDD_SIGNAL_PAGE), receiver(receiver) {}

bool CSignalPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    chart.Create(this, GetClientRect());
    chart.SetText(L"SQ");
    chart.Show();
    chart.SetConstellationMask(constellationMask);
    SetTimer(1, 1000);
    return true;
}

void CSignalPage::OnTimer(int id) {
    if (id != 1 || receiver == nullptr)
        return;
    count = receiver->GetSatellites(table);
    chart.data = gnss_status::SignalRecords(table, count);
    chart.Refresh();
}

CGpsStatusSheet::CGpsStatusSheet(LocalPositionSource& document, GpsCom* receiver, const std::wstring& caption,
                                 ui::Window* parent, int startPage)
    : ui::PropertySheet(caption, parent, startPage), receiver(receiver), localPosition(document), satellites(receiver),
      signal(receiver) {
    // Worked out before the pages open, since their OnInitDialog passes it on. Without a receiver
    // it is 0, which replaces the pages' GPS default.
    constellationMask = receiver != nullptr ? gnss_status::ComputeConstellationMask(*receiver) : 0;
    satellites.constellationMask = constellationMask;
    signal.constellationMask = constellationMask;
    AddPage(localPosition);
    AddPage(satellites);
    AddPage(signal);
}

CGpsStatusDlg::CGpsStatusDlg(GpsCom* receiver, ui::Window* parent)
    : ui::Dialog(IDD_GPS_STATUS_DLG, parent), receiver(receiver) {}

bool CGpsStatusDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    const gdi::Rect client = GetClientRect();
    // The plot: a square from 5 pixels below the top to three quarters of the height, centred;
    // the chart: the strip below it, 4 pixels from the left and 18 from the right.
    const int plotBottom = client.Height() * 3 / 4;
    const int side = plotBottom - 5;
    const int left = (client.Width() - side) / 2;
    skyPlot.Create(this, {left, 5, left + side, plotBottom}, IDC_STATUS_SKY_AREA);
    chart.Create(this, {4, plotBottom + 3, client.Width() - 18, client.Height() - 3}, IDC_STATUS_SIGNAL_AREA);
    skyPlot.SetText(L"AE");
    chart.SetText(L"SQ");
    SetUpPlot(skyPlot, gnss_status::kMaskGps);
    SetBitmaps(skyPlot, true);
    chart.SetConstellationMask(gnss_status::kMaskGps);
    skyPlot.Show();
    chart.Show();
    SetTimer(1, 500);
    return true;
}

void CGpsStatusDlg::OnTimer(int id) {
    if (id != 1 || receiver == nullptr)
        return;
    count = receiver->GetSatellites(table);
    skyPlot.SetSatellites(nullptr, gnss_status::SkyRecordsAsGps(table, count), true);
    // The chart takes at most twelve records, while the plot is given the whole count.
    chart.data = gnss_status::SignalRecordsFirstTwelve(table, count);
    chart.Invalidate();
}
