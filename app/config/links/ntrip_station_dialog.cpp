/*
 * Shows the stations as sorted rows and finds the record behind a row again by its mount point.
 * OnInitDialog asks the receiver for its position once, works out the distances and fills the
 * list. OnOK copies the selected station into the chosen fields, which the caller reads after
 * DoModal. OnDetails puts the station into `currentStation` and runs the details dialog, which
 * reads it from its parent.
 */
#include "app/config/links/ntrip_station_dialog.h"

#include "app/config/links/link_resources.h"
#include "app/config/links/ntrip_station_rows.h"
#include "app/config/links/receiver_wait.h"
#include "app/receiver/gps_com.h"
#include "app/receiver/position/distance_azimuth.h"
#include "platform/ui/locale.h"
#include "platform/ui/screen.h"

#include <initializer_list>

namespace {

constexpr int kRowHeight = 18;

// The column widths are the device's pixels at 96 dots per inch; this screen may have more.
std::wstring Columns(std::initializer_list<std::pair<const wchar_t*, int>> columns) {
    std::wstring spec;
    for (const auto& [title, width] : columns) {
        if (!spec.empty())
            spec += L"; ";
        // The product is formed before the division so that whole numbers lose little: at 144 dots
        // per inch a width of 80 becomes 80 * 144 / 96 = 120, giving "Station, 120".
        spec += std::wstring(title) + L", " + std::to_wstring(width * ui::ScreenDpiX() / 96);
    }
    return spec;
}

} // namespace

CNtripStationDetailDialog::CNtripStationDetailDialog(CNtripStationDialog& parent)
    : ui::Dialog(IDD_NTRIP_STATION_DETAILS, &parent), parent_(parent) {}

bool CNtripStationDetailDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    Attach(IDC_STATION_DETAILS_LIST, list_);
    list_.SetRowHeight(kRowHeight);
    list_.Move(GetClientRect());
    list_.SetColumns(Columns({{L"Name", 90}, {L"Value", 90}}));
    list_.SetGridLines(true);
    list_.SetSortable(false);
    int row = 0;
    // The rows are built from the parent's fields when the dialog opens, so the parent must set
    // `currentStation` and `miles` before DoModal.
    for (const auto& [name, value] : ntrip_rows::DetailRows(parent_.currentStation, parent_.miles))
        list_.InsertRow(row++, {name, value});
    return true;
}

CNtripStationDialog::CNtripStationDialog(GpsCom* receiver, const NtripStationList* stations, ui::Window* owner)
    : ui::Dialog(IDD_NTRIP_STATIONS, owner), receiver_(receiver), stations_(stations),
      details_(std::make_unique<CNtripStationDetailDialog>(*this)) {
    OnCommand(IDC_STATIONS_DETAILS, [this] { OnDetails(); });
}

CNtripStationDialog::~CNtripStationDialog() = default;

bool CNtripStationDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    Attach(IDC_STATIONS_LIST, list_);
    list_.SetRowHeight(kRowHeight);
    const ui::Rect client = GetClientRect();
    // The lowest 35 pixels stay free for the Details button, which takes 25 of them in height and
    // ends 5 above the edge.
    list_.Move({client.left, client.top, client.right, client.bottom - 35});
    if (ui::Control* details = Item(IDC_STATIONS_DETAILS))
        details->Move({client.right - 100, client.bottom - 30, client.right - 5, client.bottom - 5});
    list_.SetColumns(Columns({{L"Station", 80}, {L"Name", 80}, {L"Distance", 60}}));
    list_.SetGridLines(true);

    GpsPositionRecord position;
    // Stays false without a receiver, without an answer or when the fix status is 0; the stations
    // are then still listed, each with distance 0.
    bool known = false;
    if (receiver_ != nullptr)
        RunReceiverWait([&] { known = receiver_->GetPosition(position) && position.fixStatus != 0; });
    DistanceAzimuth distance;
    if (known)
        distance.SetOrigin(position.latitude, position.longitude);
    miles = ntrip_rows::UsesMiles(ui::MeasurementSystem());

    const int count = stations_ != nullptr ? stations_->Count() : 0;
    // Indexed by the station's place in `stations_`, not by its row, so sorting the rows does not
    // disturb it.
    distances_.assign(static_cast<std::size_t>(count) + 1, 0.0);
    for (int i = 0; i < count; ++i) {
        NtripStation station;
        stations_->GetAt(i, station);
        int whole = 0;
        if (known) {
            double azimuth = 0, metres = 0;
            distance.Update(station.latitude, station.longitude);
            distance.Get(azimuth, metres);
            // Rounded once here; the row and the details dialog both use this number and so agree.
            whole = ntrip_rows::WholeDistance(metres, miles);
        }
        distances_[static_cast<std::size_t>(i)] = whole;
        list_.InsertRow(list_.GetItemCount(), {ntrip_rows::Trimmed(station.mountPoint),
                                               ntrip_rows::Trimmed(station.identifier),
                                               ntrip_rows::DistanceCell(whole, miles)});
    }
    if (list_.GetItemCount() > 0) {
        // Sorting comes first so that the selection lands on the top row as the user sees it.
        list_.SortItems(0, true);
        list_.SelectItem(0, false);
    }
    list_.Show();
    return true;
}

// A row number is no index into `stations_` once the rows are sorted, so the mount point in the
// first cell is the key. It is compared in trimmed form because the cell was filled that way.
// Among equal mount points the first in list order wins, and after a false result `station` may
// hold the last record read.
bool CNtripStationDialog::FindStation(const std::wstring& mountPoint, NtripStation& station, int& index) const {
    const int count = stations_ != nullptr ? stations_->Count() : 0;
    for (int i = 0; i < count; ++i)
        if (stations_->GetAt(i, station) && ntrip_rows::Trimmed(station.mountPoint) == mountPoint) {
            index = i;
            return true;
        }
    return false;
}

void CNtripStationDialog::OnOK() {
    // Cleared first because the dialog also ends with IdOk when no row is selected; an empty mount
    // point is how the caller recognises that.
    chosenMountPoint.clear();
    chosenIdentifier.clear();
    chosenNmea = 0;
    const int row = list_.GetNextSelectedItem(-1);
    NtripStation station;
    int index = 0;
    if (row >= 0 && FindStation(list_.GetItemText(row, 0), station, index)) {
        chosenMountPoint = ntrip_rows::Trimmed(station.mountPoint);
        chosenIdentifier = ntrip_rows::Trimmed(station.identifier);
        chosenNmea = station.nmea;
    }
    EndDialog(ui::IdOk);
}

void CNtripStationDialog::OnDetails() {
    const int row = list_.GetNextSelectedItem(-1);
    NtripStation station;
    int index = 0;
    if (row < 0 || !FindStation(list_.GetItemText(row, 0), station, index))
        return;
    // A copy, because the list is const and its record does not carry the distance worked out
    // here.
    currentStation = station;
    currentStation.distance = distances_[static_cast<std::size_t>(index)];
    details_->DoModal();
}
