/*
 * Lists the features of one map layer by distance from a given position and returns the one the
 * user taps. ShowLayer does the listing for both the opening layer and each later change in the
 * combo box, and it records the listed layer as the chosen one. OnTap then only adds the feature
 * and closes the form.
 */
#include "app/forms/goto_dlg.h"

#include "app/forms/point_form_ids.h"
#include "app/map/vector_layer.h"
#include "platform/ui/resources.h"

CGotoDlg::CGotoDlg(Map* map, double x, double y, bool geographic, int layerIndex, bool singleLayer, bool pointsOnly,
                   ui::Window* parent)
    : ui::Dialog(IDD_GOTO, parent), map_(map), x_(x), y_(y), geographic_(geographic), layerIndex_(layerIndex),
      singleLayer_(singleLayer), pointsOnly_(pointsOnly) {
    OnNotify(IDC_GOTO_LIST, ui::Notify::RowClick, [this] { OnTap(); });
    OnNotify(IDC_GOTO_LAYER, ui::Notify::SelChange, [this] { ShowLayer(layerBox_.GetCurSel()); });
}

bool CGotoDlg::OnInitDialog() {
    Attach(IDC_GOTO_LIST, list_);
    Attach(IDC_GOTO_LAYER, layerBox_);
    const bool result = ui::Dialog::OnInitDialog();
    ui::Control* label = Item(IDC_GOTO_LABEL);
    if (singleLayer_) {
        // The list takes the hidden box's place.
        ui::Rect rect = list_.GetWindowRect();
        // Only the top edge moves, so the list grows upward and keeps its bottom edge.
        rect.top = layerBox_.GetWindowRect().top;
        list_.Move(rect);
        layerBox_.Hide();
        if (label != nullptr)
            label->SetText(ui::LoadString(IDS_POINT_LABEL) + L":");
        // The layer index given to the constructor is not used in this mode.
        ShowLayer(0);
        return result;
    }
    if (pointsOnly_ && label != nullptr)
        label->SetText(ui::LoadString(IDS_LAYER_LABEL));
    // The box is filled before a row is selected in it. Its row number is used directly as the
    // layer index in ShowLayer.
    FillLayerBox(layerBox_, map_);
    layerBox_.SetCurSel(layerIndex_);
    ShowLayer(layerIndex_);
    return result;
}

void CGotoDlg::ShowLayer(int index) {
    VectorLayer* layer = VectorLayerAt(map_, index);
    // An index without a layer leaves the previous list and chosen layer as they were.
    if (layer == nullptr)
        return;
    chosenLayer_ = layer;
    layerIndex_ = index;
    auto features = std::make_unique<FeatureDistanceList>();
    // The points-only filter is dropped in single-layer mode, whatever the caller passed.
    features->BuildFromStorage(*layer->GetStorage(), x_, y_, geographic_, !singleLayer_ && pointsOnly_);
    features_.Show(layer->GetStorage(), std::move(features),
                   singleLayer_ ? OrderedFeatures::SurveyJob : OrderedFeatures::LayerFields);
}

void CGotoDlg::OnTap() {
    // A tap that leaves no row marked (on the list's empty part) chooses nothing: closing with no
    // feature would send the caller to whatever it had before.
    const int feature = features_.SelectedFeature();
    if (feature < 0)
        return;
    chosenFeature_ = feature;
    EndDialog(ui::IdOk);
}
