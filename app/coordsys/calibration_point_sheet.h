// CCalibrationPointSheet ("Calibration Point"): one calibration point on two pages, its ID, local
// coordinates and use ("Local Coordinates"), and its GNSS position in the base system with the
// measurement's precision ("GNSS Coordinates", read-only). Each page can take its values from a
// point of the job picked in the go-to dialog. Lengths show in the user's distance unit, rounded to
// millimetres of it; a page writes back into the record only the values the user changed, so a
// value nobody touched keeps all its digits. The points page hands the sheet a copy of the record
// and takes it back on OK.
#pragma once

#include "app/coordsys/calibration_document.h"
#include "app/coordsys/localisation/logged_reference.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/property_sheet.h"

#include <string>

class CCALPointLocalCoordPage : public ui::PropertyPage {
public:
    CCALPointLocalCoordPage();
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnKillActive() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;
    void OnSelectPoint();

    CKLGRLoggedReference* record = nullptr;
    CalibrationDocument* document = nullptr;

    std::wstring id;
    double easting = 0, northing = 0, height = 0; // distance unit
    bool horizontal = false, vertical = false;

private:
    static inline bool keyboardOpen_ = false;
    std::wstring shownId_;
    double shown_[3] = {};
    gdi::Font buttonFont_;
};

class CCALPointGNSSCoordPage : public ui::PropertyPage {
public:
    CCALPointGNSSCoordPage();
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnKillActive() override;
    void OnSelectPoint();

    CKLGRLoggedReference* record = nullptr;
    CalibrationDocument* document = nullptr;
    std::wstring baseWkt;

    // Easting, northing, height, horizontal RMS, vertical RMS in the distance unit.
    double values[5] = {};

private:
    double shown_[5] = {};
    gdi::Font buttonFont_;
};

class CCalibrationPointSheet : public ui::PropertySheet {
public:
    explicit CCalibrationPointSheet(const std::wstring& caption, ui::Window* parent = nullptr, int firstPage = 0);
    // Gives both pages the record and the document, and the GNSS page the base WKT.
    void SetPoint(CKLGRLoggedReference* record, CalibrationDocument* document, const std::wstring& baseWkt);

    CCALPointLocalCoordPage localPage;
    CCALPointGNSSCoordPage gnssPage;
};

// A record's coordinate (job units) as the pages show it, and back.
double CoordinateToDisplay(CalibrationDocument& document, double value);
double CoordinateFromDisplay(CalibrationDocument& document, double value);
