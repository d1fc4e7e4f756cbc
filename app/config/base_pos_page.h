// CGpsBasePosPage ("Position", "Site" in post-processing): the base station's site name and its
// position in job coordinates (easting, northing or longitude, latitude, and height) in the display
// unit, typed, taken from the receiver's current position, or from a known point of the job. In
// real-time mode, leaving the page with a changed, named position offers to keep it as a point of
// the job. In post-processing mode the page asks the site name alone.
#pragma once

#include "app/forms/geo_edit.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/edit.h"
#include "platform/ui/property_sheet.h"

#include <functional>
#include <string>

class Map;

// What the page needs of the job document: positions in job units, and the display unit.
struct BasePositionServices {
    std::function<bool(double& x, double& y, double& z)> currentPosition;
    std::function<bool(double& x, double& y)> currentPositionXY;
    std::function<double(double metres)> metresToDistUnits;
    std::function<double(double distance)> distUnitsToMetres;
    // Metres to the job system's linear unit.
    std::function<double(double metres)> metresToLinearUnit;
    std::function<bool()> jobOpen;
};

class CGpsBasePosPage : public ui::PropertyPage {
public:
    explicit CGpsBasePosPage(int realTime = 1);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnKillActive() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    void OnCurrentPosition();
    void OnPickPoint();

    Map* jobMap = nullptr;
    int geographic = 0;
    std::wstring siteName; // BaseSiteId, at most 255 characters
    double x = 0, y = 0, height = 0;
    std::wstring unitLabel = L"m";
    int modified = 0;
    const int realTime;
    BasePositionServices services;

private:
    // Job units to the display unit, rounded to 0.001 (x and y only for a projected job).
    void ShowJobPosition(double jobX, double jobY, double jobZ);
    void Refresh();
    void SaveAsPoint();

    ui::Edit* FirstEdit() { return geographic ? &latitudeEdit_ : &eastingEdit_; }
    ui::Edit* SecondEdit() { return geographic ? &longitudeEdit_ : &northingEdit_; }

    CGeoEdit latitudeEdit_{CGeoEdit::Latitude};
    CGeoEdit longitudeEdit_{CGeoEdit::Longitude};
    ui::Edit eastingEdit_, northingEdit_, siteEdit_, heightEdit_;
    gdi::Font buttonFont_;
    bool loading_ = false;
    static bool keyboardOpen_;
};
