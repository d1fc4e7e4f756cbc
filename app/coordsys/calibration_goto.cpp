#include "app/coordsys/calibration_goto.h"

#include "app/forms/goto_dlg.h"

#include <type_traits>

namespace {

// The dialog takes (map, x, y, geographic, layer index, single layer, points only, parent); the
// older form took one flags word in place of the last three numbers.
template <class GotoDialog> int Choose(Map* map, double x, double y) {
    if constexpr (std::is_constructible_v<GotoDialog, Map*, double, double, bool, int, int, int, ui::Window*>) {
        GotoDialog dialog(map, x, y, false, 0, 1, 0, nullptr);
        return dialog.DoModal() == ui::IdOk ? dialog.GetChosenFeature() : -1;
    } else {
        GotoDialog dialog(map, x, y, false, 1, nullptr);
        return dialog.DoModal() == ui::IdOk ? dialog.featureIndex : -1;
    }
}

} // namespace

int ChooseCalibrationFeature(Map* map, double x, double y) {
    return Choose<CGotoDlg>(map, x, y);
}
