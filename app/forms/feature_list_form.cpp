/*
 * Keeps a virtual list control in step with the ordered features it shows. Show, Reattach and
 * Clear detach the control before anything else, and the row functions then translate between rows
 * and feature ids through the kept list. Two free functions serve a map's vector layers to the
 * same forms.
 */
#include "app/forms/feature_list_form.h"

#include "app/map/map.h"
#include "app/map/vector_layer.h"

void OrderedFeatures::Show(VectorStorage* storage, std::unique_ptr<FeatureDistanceList> features, Columns columns) {
    // The control was given a raw pointer to the old features, so it must let go before the move
    // below frees them.
    list_.DetachSource();
    features_ = std::move(features);
    storage_ = storage;
    Reattach(columns);
}

void OrderedFeatures::Reattach(Columns columns) {
    list_.DetachSource();
    if (storage_ == nullptr || features_ == nullptr)
        return;
    if (columns == SurveyJob)
        list_.AttachSurveyJobSource(storage_, features_.get());
    else
        list_.AttachSortSource(storage_, features_.get());
}

void OrderedFeatures::Clear() {
    list_.DetachSource();
    features_.reset();
    storage_ = nullptr;
}

int OrderedFeatures::SelectedRow() const {
    const int row = list_.GetNextSelected(-1);
    // Without features RowCount is 0, so this gives -1 and SelectedFeature needs no null check of
    // its own.
    return row >= 0 && row < RowCount() ? row : -1;
}

int OrderedFeatures::SelectedFeature() const {
    const int row = SelectedRow();
    return row >= 0 ? features_->GetFeatureId(row) : -1;
}

void OrderedFeatures::SelectRow(int row) {
    if (row < 0 || row >= RowCount())
        return;
    list_.SetSelected(row);
    list_.SetFocusedRow(row);
    list_.EnsureVisible(row);
}

int OrderedFeatures::RowOf(int feature) const {
    for (int row = 0; row < RowCount(); ++row)
        if (features_->GetFeatureId(row) == feature)
            return row;
    return -1;
}

VectorLayer* VectorLayerAt(Map* map, int index) {
    if (map == nullptr || index < 0 || index >= map->GetVectorLayerCount())
        return nullptr;
    return dynamic_cast<VectorLayer*>(map->GetVectorLayer(index));
}

void FillLayerBox(ui::ComboBox& box, Map* map) {
    box.ResetContent();
    for (int i = 0; map != nullptr && i < map->GetVectorLayerCount(); ++i)
        box.AddString(map->GetVectorLayer(i)->GetName());
}
