// CGpsInitDlg ("Initialization of Receiver"): an approximate position, and the local date and time,
// typed while the receiver has no fix. "Initialize" takes the latitude and longitude (degrees, north
// and east positive) and the altitude for the caller; an unreadable latitude or longitude says
// "Initialization error!" and ends like Cancel. The typed date and time are turned into a GPS week
// and time of week and then dropped: no receiver command takes them.
#pragma once

#include "app/forms/geo_edit.h"
#include "app/receiver/gps_com.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"

#include <string>

class CGpsInitDlg : public ui::Dialog {
public:
    explicit CGpsInitDlg(GpsCom* receiver, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

    GpsCom* const receiver;
    double latitude = 0, longitude = 0;
    double altitude = 0;           // in the display unit
    std::wstring unitLabel = L"m"; // of the display unit, set by the caller
    std::wstring date;             // "dd.mm.yyyy"
    int hour = 0, minute = 0, second = 0;

private:
    void PickDate();

    CGeoEdit latitudeEdit_{CGeoEdit::Latitude, true};
    CGeoEdit longitudeEdit_{CGeoEdit::Longitude, true};
    gdi::Font buttonFont_;
};

// The typed local date ("%d.%d.%d": day, month, year) and time of day as GPS week and seconds of the
// week, through UTC; false when the date does not read or is not a calendar date.
bool TypedTimeToGpsWeek(const std::wstring& date, int hour, int minute, int second, int& week, double& secondsOfWeek);
