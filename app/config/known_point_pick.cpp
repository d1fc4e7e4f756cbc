#include "app/config/known_point_pick.h"

#include "app/forms/goto_dlg.h"

// The go-to list as the base position page opens it: layer 0 alone, every kind of feature.
int PickKnownPoint(Map* jobMap, double referenceX, double referenceY, bool geographic, ui::Window* parent) {
    CGotoDlg dialog(jobMap, referenceX, referenceY, geographic, 0, true, false, parent);
    return dialog.DoModal() == ui::IdOk ? dialog.GetChosenFeature() : -1;
}
