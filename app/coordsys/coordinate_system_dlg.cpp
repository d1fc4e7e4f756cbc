#include "app/coordsys/coordinate_system_dlg.h"

#include "app/forms/stand_in_form.h"

CCoordinateSystemDlg::CCoordinateSystemDlg(JobCoordSystem& system, int distUnits, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Coordinate System"), parent), system_(system), distUnits_(distUnits) {}
