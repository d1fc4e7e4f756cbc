/*
 * Lets the user choose a destination by typing coordinates or by tapping a feature in a list
 * ordered by distance. The start position is kept twice: the reference values stay as given and
 * serve as the origin of the distances, while the target values are exchanged with the edits. The
 * two modes enable opposite sets of controls. chosenFeature_ decides the result: after the form
 * closes, exactly one of GetSelectedFeature and GetTargetCoordinates returns true.
 */
#include "app/forms/goto_dest_dlg.h"

#include "app/forms/keyboard_tap.h"
#include "app/forms/point_form_ids.h"
#include "app/map/map.h"
#include "app/map/vector_layer.h"
#include "platform/ui/buttons.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/resources.h"

CGotoDestDlg::CGotoDestDlg(Map* map, int layerIndex, bool geographic, double x, double y, bool pickFromList,
                           ui::Window* parent)
    : ui::Dialog(IDD_GOTO_DEST, parent), geographic_(geographic), map_(map), layerIndex_(layerIndex), targetX_(x),
      targetY_(y), referenceX_(x), referenceY_(y), pickFromList_(pickFromList) {
    OnNotify(IDC_DEST_COORDINATES, ui::Notify::Clicked, [this] { EnterCoordinateMode(); });
    OnNotify(IDC_DEST_FROM_LIST, ui::Notify::Clicked, [this] { EnterListMode(); });
    OnNotify(IDC_DEST_LAYER, ui::Notify::SelChange, [this] {
        // The index is stored first because GetSelectedFeature later reports it together with the
        // tapped feature.
        layerIndex_ = layerBox_.GetCurSel();
        ShowLayer(layerIndex_);
    });
    OnNotify(IDC_DEST_LIST, ui::Notify::RowClick, [this] { OnTap(); });
}

bool CGotoDestDlg::OnInitDialog() {
    // The owner must set units before the form opens. The conversion has to come before any
    // loading exchange, which shows the target values as they are; the flag keeps a second
    // initialisation from overwriting a target already typed.
    if (!geographic_ && !unitsApplied_) {
        // The typed target is in the display unit while the form is open.
        targetX_ = JobToDisplay(*units, referenceX_);
        targetY_ = JobToDisplay(*units, referenceY_);
        unitsApplied_ = true;
    }
    if (geographic_) {
        Attach(IDC_DEST_FIRST, latitudeEdit_);
        Attach(IDC_DEST_SECOND, longitudeEdit_);
    } else {
        Attach(IDC_DEST_FIRST, firstEdit_);
        Attach(IDC_DEST_SECOND, secondEdit_);
    }
    Attach(IDC_DEST_LAYER, layerBox_);
    Attach(IDC_DEST_LIST, list_);
    const bool result = ui::Dialog::OnInitDialog();
    FillLayerBox(layerBox_, map_);
    layerBox_.SetCurSel(layerIndex_);
    ui::Control* first = Item(IDC_DEST_FIRST_LABEL);
    ui::Control* second = Item(IDC_DEST_SECOND_LABEL);
    if (geographic_) {
        first->SetText(ui::LoadString(IDS_LATITUDE) + L":");
        second->SetText(ui::LoadString(IDS_LONGITUDE) + L":");
        // x is the longitude and y the latitude, so the first box shows y here, while in a grid
        // job it shows x.
        latitudeEdit_.SetText(ReferenceAngleText(referenceY_, L'N', L'S'));
        longitudeEdit_.SetText(ReferenceAngleText(referenceX_, L'E', L'W'));
    } else {
        first->SetText(ui::LoadString(IDS_X) + L":");
        second->SetText(ui::LoadString(IDS_Y) + L":");
    }
    // Without a map or a vector layer there is nothing to list, so the form falls back to typed
    // coordinates even when a list was asked for.
    const bool fromList = pickFromList_ && map_ != nullptr && map_->GetVectorLayerCount() > 0;
    if (auto* radio = ItemAs<ui::RadioButton>(fromList ? IDC_DEST_FROM_LIST : IDC_DEST_COORDINATES))
        radio->SetCheck(1);
    // The mode is entered by a direct call, so the enabled controls match the marked button
    // whether or not SetCheck raises a click.
    if (fromList)
        EnterListMode();
    else
        EnterCoordinateMode();
    return result;
}

void CGotoDestDlg::DoDataExchange(ui::DataExchange& dx) {
    if (geographic_) {
        // The order is latitude then longitude, matching the labels, hence targetY_ before
        // targetX_.
        DDX_GeoCoordinate(dx, IDC_DEST_FIRST, targetY_, L'N', L'S', 1, 0);
        DDX_GeoCoordinate(dx, IDC_DEST_SECOND, targetX_, L'E', L'W', 1, 0);
    } else {
        ui::DdxText(dx, IDC_DEST_FIRST, targetX_);
        ui::DdxText(dx, IDC_DEST_SECOND, targetY_);
    }
}

bool CGotoDestDlg::PreTranslateInput(const ui::InputEvent& event) {
    // Just the plain grid edits open the keyboard on a tap. keyboardOpen_ is static, so its state
    // is shared by all instances of the form.
    if (!geographic_)
        for (ui::Edit* edit : {&firstEdit_, &secondEdit_})
            if (OpenKeyboardOnTap(event, *edit, keyboardOpen_) != 0)
                return true;
    return ui::Dialog::PreTranslateInput(event);
}

void CGotoDestDlg::EnterCoordinateMode() {
    listMode_ = false;
    // Dropping the chosen feature makes GetTargetCoordinates answer with the typed target again.
    chosenFeature_ = -1;
    for (int id : {IDC_DEST_FIRST_LABEL, IDC_DEST_FIRST, IDC_DEST_SECOND_LABEL, IDC_DEST_SECOND})
        if (ui::Control* c = Item(id))
            c->Enable(true);
    layerBox_.Enable(false);
    list_.Enable(false);
}

void CGotoDestDlg::EnterListMode() {
    listMode_ = true;
    for (int id : {IDC_DEST_FIRST_LABEL, IDC_DEST_FIRST, IDC_DEST_SECOND_LABEL, IDC_DEST_SECOND})
        if (ui::Control* c = Item(id))
            c->Enable(false);
    layerBox_.Enable(true);
    list_.Enable(true);
    // Going back and forth between the modes keeps the list as it was. The flag is set even if
    // ShowLayer finds no layer; a later layer change calls ShowLayer directly.
    if (!listBuilt_) {
        listBuilt_ = true;
        ShowLayer(layerIndex_);
    }
}

// Distances are measured from the start position, not from a target typed meanwhile. An index
// without a layer leaves the present list standing, and the new list is handed over to features_.
void CGotoDestDlg::ShowLayer(int index) {
    VectorLayer* layer = VectorLayerAt(map_, index);
    if (layer == nullptr)
        return;
    auto features = std::make_unique<FeatureDistanceList>();
    features->BuildFromStorage(*layer->GetStorage(), referenceX_, referenceY_, geographic_, false);
    features_.Show(layer->GetStorage(), std::move(features), OrderedFeatures::LayerFields);
}

void CGotoDestDlg::OnTap() {
    // Without a marked row the tap picks nothing (closing then would aim at the start position).
    const int feature = features_.SelectedFeature();
    if (feature < 0)
        return;
    // Stored before closing, so the getters already give the feature once the form has ended.
    chosenFeature_ = feature;
    EndDialog(ui::IdOk);
}

bool CGotoDestDlg::GetSelectedFeature(int& layerIndex, int& featureIndex) const {
    if (chosenFeature_ < 0) {
        layerIndex = featureIndex = -1;
        return false;
    }
    layerIndex = layerIndex_;
    featureIndex = chosenFeature_;
    return true;
}

bool CGotoDestDlg::GetTargetCoordinates(double& x, double& y) const {
    if (chosenFeature_ >= 0)
        return false;
    // Reverses the conversion made in OnInitDialog, so in a grid job the result holds only after
    // the form has been initialised, and units must not change in between.
    x = geographic_ ? targetX_ : DisplayToJob(*units, targetX_);
    y = geographic_ ? targetY_ : DisplayToJob(*units, targetY_);
    return true;
}

// Fills the edits alone; targetX_ and targetY_ follow with the next saving exchange. In a
// geographic job x and y are longitude and latitude in degrees.
void CGotoDestDlg::TypeTarget(double x, double y) {
    if (geographic_) {
        latitudeEdit_.SetText(ReferenceAngleText(y, L'N', L'S'));
        longitudeEdit_.SetText(ReferenceAngleText(x, L'E', L'W'));
    } else {
        firstEdit_.SetText(ui::FormatDouble(JobToDisplay(*units, x)));
        secondEdit_.SetText(ui::FormatDouble(JobToDisplay(*units, y)));
    }
}
