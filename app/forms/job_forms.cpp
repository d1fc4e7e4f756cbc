#include "app/forms/job_forms.h"

#include "app/forms/stand_in_form.h"


CCalibrateDlg::CCalibrateDlg(RasterLayer* l, const std::wstring& w, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Calibrate"), parent), layer(l), wkt(w) {}

CCalibrationSheet::CCalibrationSheet(const std::wstring& title, const std::wstring& path, const std::wstring& current,
                                     const std::wstring& base, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(title), parent), jobPath(path), currentWkt(current), baseWkt(base) {}
