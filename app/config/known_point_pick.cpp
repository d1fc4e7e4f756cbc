#include "app/config/known_point_pick.h"

#include "app/forms/goto_dlg.h"

#include <type_traits>

namespace {

// The go-to list as the base position page opens it: layer 0 alone, every kind of feature. The list
// form's older interface (one flags word, the chosen feature as a field) is still served until every
// build has the form with its layer modes.
template <class List> int RunList(Map* jobMap, double x, double y, bool geographic, ui::Window* parent) {
    if constexpr (std::is_constructible_v<List, Map*, double, double, bool, int, bool, bool, ui::Window*>) {
        List dialog(jobMap, x, y, geographic, 0, true, false, parent);
        return dialog.DoModal() == ui::IdOk ? dialog.GetChosenFeature() : -1;
    } else {
        List dialog(jobMap, x, y, geographic, 1, parent);
        return dialog.DoModal() == ui::IdOk ? dialog.featureIndex : -1;
    }
}

} // namespace

int PickKnownPoint(Map* jobMap, double referenceX, double referenceY, bool geographic, ui::Window* parent) {
    return RunList<CGotoDlg>(jobMap, referenceX, referenceY, geographic, parent);
}
