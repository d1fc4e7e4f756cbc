/*
 * Shows the features of one layer as rows and passes each button's work to the shared point
 * functions or the search dialogs. layer_ is found in OnInitDialog, and the handlers check it
 * before use. After a change the rows are rebuilt or reattached, because features_ holds a list
 * made from the storage at an earlier moment. columns_ outlives each rebuild, so a switch of
 * columns lasts until the dialog closes.
 */
#include "app/forms/points_dlg.h"

#include "app/forms/point_form_ids.h"
#include "app/forms/points_document.h"
#include "app/forms/search_dlg.h"
#include "app/forms/search_result.h"
#include "app/forms/search_results_dlg.h"
#include "app/map/menu_attribute.h"
#include "app/map/vector_layer.h"
#include "platform/ui/screen.h"
#include "platform/ui/wait_cursor.h"

CPointsDlg::CPointsDlg(Map* m, bool geo, ui::Window* parent) : ui::Dialog(IDD_POINTS, parent), map(m), geographic(geo) {
    OnCommand(IDC_POINTS_ADD, [this] { OnAdd(); });
    OnCommand(IDC_POINTS_DELETE, [this] { OnDelete(); });
    OnCommand(IDC_POINTS_EDIT, [this] { OnEdit(); });
    OnCommand(IDC_POINTS_FIND, [this] { OnFind(); });
}

bool CPointsDlg::OnInitDialog() {
    Attach(IDC_POINTS_LIST, list_);
    const bool result = ui::Dialog::OnInitDialog();
    layer_ = VectorLayerAt(map, 0);
    if (layer_ == nullptr)
        return result;
    buttonFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {IDC_POINTS_ADD, IDC_POINTS_DELETE, IDC_POINTS_EDIT, IDC_POINTS_FIND})
        if (ui::Control* button = Item(id))
            button->SetFont(buttonFont_);
    Rebuild(0);
    return result;
}

// Without a document the units stay at the default metres.
PointFormSettings CPointsDlg::Settings() const {
    PointFormSettings settings;
    settings.geographic = geographic;
    settings.pickList = featureCodes;
    if (document != nullptr)
        settings.units = &document->Units();
    return settings;
}

// The new feature list is handed over to features_, which replaces the rows; callers must have
// checked layer_ first.
void CPointsDlg::Rebuild(int row) {
    auto features = std::make_unique<FeatureDistanceList>();
    features->BuildUnordered(*layer_->GetStorage());
    features_.Show(layer_->GetStorage(), std::move(features), columns_);
    features_.SelectRow(row);
}

void CPointsDlg::OnAdd() {
    if (layer_ == nullptr)
        return;
    MapPoint position;
    if (document != nullptr)
        document->GetCurrentPosition(position.x, position.y, position.z);
    // In storage order a new point comes last, so the last row is selected. If the write was
    // refused, that is the last point already there.
    if (AddPointByUser(this, *layer_, position, Settings()))
        Rebuild(layer_->GetStorage()->GetFeatureCount() - 1);
    list_.SetFocus();
}

void CPointsDlg::OnDelete() {
    const int row = features_.SelectedRow();
    // Deleting shifts feature numbers, so the list is built anew. The row above is selected: row 3
    // leads to row 2, and row 0 stays at 0.
    if (layer_ != nullptr && row >= 0 && DeletePointByUser(*layer_, features_.SelectedFeature(), document))
        Rebuild(row > 0 ? row - 1 : 0);
    list_.SetFocus();
}

void CPointsDlg::OnEdit() {
    const int row = features_.SelectedRow();
    if (layer_ != nullptr && row >= 0 && EditPointByUser(this, *layer_, features_.SelectedFeature(), Settings())) {
        // From an edit on, the list shows the layer's own fields.
        columns_ = OrderedFeatures::LayerFields;
        // An edit neither adds nor removes features, so the same list is kept and the row number
        // still fits.
        features_.Reattach(columns_);
        features_.SelectRow(row);
    }
    list_.SetFocus();
}

void CPointsDlg::OnFind() {
    if (layer_ == nullptr || features_.RowCount() == 0 || document == nullptr)
        return;
    CSearchDlg search(this, true);
    search.map = map;
    if (search.DoModal() == ui::IdOk && search.GetLayer() != nullptr) {
        // The result belongs to the document and is only borrowed here; the results dialog works
        // on the same object.
        SearchResult& result = document->GetSearchResult();
        {
            // The inner block ends the wait cursor before the results dialog opens.
            ui::WaitCursor wait;
            result.Search(search.GetLayer()->GetStorage(), search.criteria, search.used);
        }
        CFindResultsDlg results(this, geographic);
        results.result = &result;
        results.layer = search.GetLayer();
        results.pickList = featureCodes;
        results.document = document;
        results.DoModal();
        // Matches may have been edited or deleted there, so the old row is not kept and the
        // selection returns to the top.
        if (results.modified) {
            ui::WaitCursor wait;
            Rebuild(0);
        }
    }
    list_.SetFocus();
}
