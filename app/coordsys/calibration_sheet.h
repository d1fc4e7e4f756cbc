// CCalibrationSheet: the localisation of a job on three pages, the calibration points, the
// horizontal and the vertical correction. It loads the job's calibration point list when built and
// writes it back when destroyed, whatever the end of the run, so points entered survive a Cancel.
// After the run resultWkt holds the fitted system one of the pages made, or is empty.
#pragma once

#include "app/coordsys/calibration_points_page.h"
#include "app/coordsys/fitted_parameter_pages.h"
#include "app/coordsys/localisation/logged_reference.h"
#include "platform/ui/property_sheet.h"

#include <string>

class CCalibrationSheet : public ui::PropertySheet {
public:
    CCalibrationSheet(const std::wstring& jobPath, const std::wstring& jobWkt, const std::wstring& baseWkt,
                      const std::wstring& caption, ui::Window* parent = nullptr, int firstPage = 0);
    ~CCalibrationSheet() override;

    void ReadPointList();
    void WritePointList();

    const std::wstring& PointListPath() const { return pointListPath_; }
    CKLGRLoggedReferenceArray& Points() { return points_; }

    CCalibrationPointsPage pointsPage;
    CCalibrationParametersPage horizontalPage;
    CCalibrationVerParametersPage verticalPage;
    std::wstring resultWkt;

private:
    CKLGRLoggedReferenceArray points_;
    std::wstring pointListPath_;
};
