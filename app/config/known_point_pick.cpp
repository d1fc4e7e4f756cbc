#include "app/config/known_point_pick.h"

#include "app/forms/navigation_forms.h"

int PickKnownPoint(Map* jobMap, double referenceX, double referenceY, bool geographic, ui::Window* parent) {
    // Layer 0 alone, every kind of feature.
    CGotoDlg dialog(jobMap, referenceX, referenceY, geographic, 1, parent);
    if (dialog.DoModal() != ui::IdOk)
        return -1;
    return dialog.featureIndex;
}
