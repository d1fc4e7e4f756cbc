#include "app/forms/feature_property_dlg.h"

#include "app/forms/stand_in_form.h"
#include "app/map/vector_layer.h"

CFeaturePropertyDlg::CFeaturePropertyDlg(ui::Window* parent) : ui::Dialog(forms::StandInTemplate(L"Point"), parent) {}

bool CFeaturePropertyDlg::OnInitDialog() {
    if (layer != nullptr && namedFields != 0) {
        SetText(layer->GetName());
    }
    return ui::Dialog::OnInitDialog();
}
