/*
 * Turns a search result's feature indexes into list rows, in one dialog by distance and in the
 * other in the result's order. The caller sets result and layer before opening; if either is null,
 * no rows are built. Each build hands a new FeatureDistanceList to features_, which translates the
 * selected row back into a feature index.
 */
#include "app/forms/search_results_dlg.h"

#include "app/forms/point_form_ids.h"
#include "app/forms/points_document.h"
#include "app/forms/search_result.h"
#include "app/map/vector_layer.h"
#include "platform/ui/screen.h"

CSearchResultsDlg::CSearchResultsDlg(double x, double y, bool geographic, ui::Window* parent)
    : ui::Dialog(IDD_SEARCH_RESULTS, parent), x_(x), y_(y), geographic_(geographic) {
    OnNotify(IDC_RESULTS_LIST, ui::Notify::RowClick, [this] { OnTap(); });
}

bool CSearchResultsDlg::OnInitDialog() {
    Attach(IDC_RESULTS_LIST, list_);
    const bool shown = ui::Dialog::OnInitDialog();
    // Reset on each opening, so closing without a tap reports -1 and not an earlier choice.
    featureIndex = -1;
    if (result != nullptr && layer != nullptr) {
        auto features = std::make_unique<FeatureDistanceList>();
        features->BuildFromIdsByDistance(*layer->GetStorage(), result->Matches(), x_, y_, geographic_);
        features_.Show(layer->GetStorage(), std::move(features), OrderedFeatures::LayerFields);
    }
    return shown;
}

void CSearchResultsDlg::OnTap() {
    const int feature = features_.SelectedFeature();
    // A click that selects no feature leaves the dialog open.
    if (feature < 0)
        return;
    featureIndex = feature;
    EndDialog(ui::IdOk);
}

CFindResultsDlg::CFindResultsDlg(ui::Window* parent, bool geographic)
    : ui::Dialog(IDD_FIND_RESULTS, parent), geographic_(geographic) {
    OnCommand(IDC_RESULTS_EDIT, [this] { OnEdit(); });
    OnCommand(IDC_RESULTS_DELETE, [this] { OnDelete(); });
}

bool CFindResultsDlg::OnInitDialog() {
    Attach(IDC_RESULTS_LIST, list_);
    const bool shown = ui::Dialog::OnInitDialog();
    buttonFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {IDC_RESULTS_EDIT, IDC_RESULTS_DELETE})
        if (ui::Control* button = Item(id))
            button->SetFont(buttonFont_);
    Rebuild(0);
    return shown;
}

// Builds the rows anew from the current result and selects `row` again, so the user keeps their
// place after a change.
void CFindResultsDlg::Rebuild(int row) {
    if (result == nullptr || layer == nullptr)
        return;
    auto features = std::make_unique<FeatureDistanceList>();
    features->BuildFromIds(result->Matches());
    features_.Show(layer->GetStorage(), std::move(features), OrderedFeatures::LayerFields);
    features_.SelectRow(row);
}

void CFindResultsDlg::OnEdit() {
    const int row = features_.SelectedRow();
    if (row < 0)
        return;
    PointFormSettings settings;
    settings.geographic = geographic_;
    settings.pickList = pickList;
    if (document != nullptr)
        settings.units = &document->Units();
    // The search is not run again after an edit: the feature keeps its row even if its new values
    // no longer meet the criteria.
    if (EditPointByUser(this, *layer, features_.SelectedFeature(), settings)) {
        modified = true;
        Rebuild(row);
    }
    list_.SetFocus();
}

void CFindResultsDlg::OnDelete() {
    const int row = features_.SelectedRow();
    if (row < 0)
        return;
    const int feature = features_.SelectedFeature();
    if (DeletePointByUser(*layer, feature, document)) {
        // Has to come before Rebuild, which reads the result's indexes: once feature 5 is gone,
        // the former 7 is feature 6.
        result->RemoveFeature(feature);
        modified = true;
        // Selects the row above the deleted one: row 3 gives 2, and row 0 stays 0.
        Rebuild(row > 0 ? row - 1 : 0);
    }
    list_.SetFocus();
}
