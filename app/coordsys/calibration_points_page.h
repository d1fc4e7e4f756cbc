// CCalibrationPointsPage ("Points"): the calibration points with their residuals. A row's state
// image is its use (none, vertical, horizontal, both); a tap on it moves to the next use and fits
// again. Add..., Modify... and Remove change the list through the calibration point sheet; every
// change and leaving the page fit again, storing the fitted system's WKT in the sheet's result
// (empty when nothing was fitted) and the residuals in the points.
#pragma once

#include "app/coordsys/calibration_document.h"
#include "app/coordsys/localisation/logged_reference.h"
#include "app/forms/scroll_property_page.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/image_list.h"
#include "platform/ui/list_view.h"

#include <memory>
#include <string>

class CCalibrationPointSheet;

class CCalibrationPointsPage : public CScrollPropertyPage {
public:
    static constexpr int kListId = 1133;
    // The line under the list that says when the height fit fell back to a shift.
    static constexpr int kFitNoteId = 1181;

    CCalibrationPointsPage();
    ~CCalibrationPointsPage() override;

    bool OnInitDialog() override;
    bool OnKillActive() override;

    void OnAddPoint();
    void OnModifyPoint();
    void OnRemovePoints();
    void OnPointStateChanged(const ui::NotifyInfo& info);

    void Recompute();
    void RefillList();
    void FillRow(int row);
    void SetRowState(int row);

    ui::ListView& List() { return list_; }
    // The point sheet while Add... or Modify... runs it.
    CCalibrationPointSheet* OpenPointSheet() const { return pointSheet_; }

    // Set by the sheet (and its creator) before the run.
    CKLGRLoggedReferenceArray* points = nullptr;
    std::wstring baseWkt;
    std::wstring* result = nullptr;
    CalibrationDocument* document = nullptr;

private:
    void ShowFitNote(const std::wstring& note);
    // Runs the point sheet on `record`; true on OK.
    bool RunPointSheet(CKLGRLoggedReference& record);

    ui::ListView list_;
    gdi::ImageList states_;
    gdi::Font buttonFont_;
    CCalibrationPointSheet* pointSheet_ = nullptr;
    bool filling_ = true;
};
