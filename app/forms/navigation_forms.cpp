#include "app/forms/navigation_forms.h"

#include "app/forms/stand_in_form.h"

CGotoDlg::CGotoDlg(Map* m, double px, double py, bool geo, int f, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Points"), parent), map(m), x(px), y(py), geographic(geo), flags(f) {}

CGotoDestDlg::CGotoDestDlg(Map* m, int layer, bool geo, double px, double py, double tx, double ty, bool lastFeature,
                           ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Go To"), parent), map(m), layerIndex(layer), geographic(geo), x(px), y(py),
      targetX(tx), targetY(ty), pickedFeature(lastFeature) {}

bool CGotoDestDlg::GetSelectedFeature(int& layer, int& feature) const {
    if (!pickedFeature || featureIndex < 0)
        return false;
    layer = layerIndex;
    feature = featureIndex;
    return true;
}

bool CGotoDestDlg::GetTargetCoordinates(double& tx, double& ty) const {
    if (!typed)
        return false;
    tx = targetX;
    ty = targetY;
    return true;
}

CSearchDlg::CSearchDlg(bool survey, Map* m, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Find"), parent), surveyJob(survey), map(m) {}

CSearchResultsDlg::CSearchResultsDlg(double px, double py, bool geo, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Results"), parent), x(px), y(py), geographic(geo) {}
