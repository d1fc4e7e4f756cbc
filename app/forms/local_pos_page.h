// CLocalPosPage ("Position", a page of the GNSS status sheet): the current position in the job's
// coordinate system with its quality (altitude, satellites, PDOP, fix status, correction age, base
// station, HRMS, VRMS and baseline length), refreshed once a second. Rows the fix status does not
// provide are hidden: status from SDGPS (2), base id from DGPS (3), HRMS, VRMS and baseline from
// FLOAT (4); the age row whenever there is an age. After the position is lost the texts are emptied
// and the rows keep the last status's visibility.
#pragma once

#include "app/receiver/gps_records.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/property_sheet.h"

#include <string>

// What the page reads of the job document.
class LocalPositionSource {
public:
    virtual ~LocalPositionSource() = default;
    virtual bool IsPositionValid() = 0;
    // The job x, y, z and the record, copied from the position processor under its lock.
    virtual bool GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& record) = 0;
    virtual bool IsGeographic() = 0;
    // Job linear units per metre.
    virtual double MetresToLinearUnit(double metres) = 0;
    // Metres in the display unit.
    virtual double MetresToDistUnits(double metres) = 0;
    // Degrees as the user's angle format shows them, with the letter of the sign.
    virtual std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t negative) = 0;
    // "<letter> <value %.3lf>" (a blank letter keeps the sign).
    virtual std::wstring FormatDirectedDistance(double value, wchar_t positive, wchar_t negative) = 0;
    // The short label of the display unit ("m", "ft").
    virtual std::wstring ShortUnitLabel() = 0;
};

class CLocalPosPage : public ui::PropertyPage {
public:
    enum Row { RowStatus, RowAge, RowBaseId, RowHrms, RowVrms, RowBaseline, RowCount };

    // Runs the first update already, so the texts are ready when the page is first shown.
    explicit CLocalPosPage(LocalPositionSource& document);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnTimer(int id) override;

    void Update();
    bool RowShown(Row row) const;

    std::wstring firstCoordinate, secondCoordinate;
    std::wstring firstLabel, secondLabel;
    std::wstring altitude, satellites, pdop, status, hrms, vrms, age, baseId, baseline;
    int fixStatus = 0;

private:
    void ShowRows();

    LocalPositionSource& document_;
    gdi::Font valueFont_;
};
