#include "app/coordsys/calibration_goto.h"

#include "app/forms/goto_dlg.h"

// The points of layer 0, as "Select Point..." offers them in a projected job.
int ChooseCalibrationFeature(Map* map, double x, double y) {
    CGotoDlg dialog(map, x, y, false, 0, true, false, nullptr);
    return dialog.DoModal() == ui::IdOk ? dialog.GetChosenFeature() : -1;
}
