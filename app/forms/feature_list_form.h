// What the go-to, point and result forms share about their feature list: the ordered list of
// features they own, shown through an Attributes::CVirtualListCtrl; the row the user picked; and
// the combo box of the map's vector layers.
#pragma once

#include "app/forms/attribute_list_ctrl.h"
#include "app/map/spatial_grid.h"
#include "platform/ui/combo_box.h"

#include <memory>

class Map;
class VectorLayer;

class OrderedFeatures {
public:
    enum Columns { LayerFields, SurveyJob };

    explicit OrderedFeatures(Attributes::CVirtualListCtrl& list) : list_(list) {}
    // Detaches the list's source, keeps `features` (the previous list is freed) and attaches it
    // with `storage` in the given columns.
    void Show(VectorStorage* storage, std::unique_ptr<FeatureDistanceList> features, Columns columns);
    // Attaches the list kept again, in the given columns.
    void Reattach(Columns columns);
    void Clear();
    FeatureDistanceList* Features() const { return features_.get(); }
    VectorStorage* Storage() const { return storage_; }
    int RowCount() const { return features_ ? features_->GetCount() : 0; }
    // The selected row (the list's selection mark), -1 when none; its feature, -1 when none.
    int SelectedRow() const;
    int SelectedFeature() const;
    // Selects, focuses and shows `row` (nothing outside the list).
    void SelectRow(int row);
    // The row that shows `feature`, -1 when none does.
    int RowOf(int feature) const;

private:
    Attributes::CVirtualListCtrl& list_;
    VectorStorage* storage_ = nullptr;
    std::unique_ptr<FeatureDistanceList> features_;
};

// Vector layer `index` of `map`, null when there is none.
VectorLayer* VectorLayerAt(Map* map, int index);
// The names of the map's vector layers in map order.
void FillLayerBox(ui::ComboBox& box, Map* map);
