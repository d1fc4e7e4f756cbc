/*
 * Ties three pages to one point array and one result string, both owned by the sheet. The pages
 * hold plain pointers to them, so a fit on one page replaces the result another left.
 */
#include "app/coordsys/calibration_sheet.h"

#include "app/coordsys/calibration_point_list.h"

CCalibrationSheet::CCalibrationSheet(const std::wstring& jobPath, const std::wstring& jobWkt,
                                     const std::wstring& baseWkt, const std::wstring& caption, ui::Window* parent,
                                     int firstPage)
    : ui::PropertySheet(caption, parent, firstPage), pointListPath_(CalibrationPointListPath(jobPath)) {
    ReadPointList();
    pointsPage.points = &points_;
    pointsPage.baseWkt = baseWkt;
    pointsPage.result = &resultWkt;
    for (CCalibrationCorrectionPage* page : {static_cast<CCalibrationCorrectionPage*>(&horizontalPage),
                                             static_cast<CCalibrationCorrectionPage*>(&verticalPage)}) {
        page->points = &points_;
        page->jobWkt = jobWkt;
        page->result = &resultWkt;
    }
    AddPage(pointsPage);
    AddPage(horizontalPage);
    AddPage(verticalPage);
}

// The destructor's body runs before the members are destroyed, so the points are still there to be
// written.
CCalibrationSheet::~CCalibrationSheet() {
    WritePointList();
}

void CCalibrationSheet::ReadPointList() {
    // Emptying the array first makes a repeated read replace the points instead of appending them.
    points_.DeleteAll();
    ReadCalibrationPointList(pointListPath_, points_);
}

void CCalibrationSheet::WritePointList() {
    WriteCalibrationPointList(pointListPath_, points_);
}
