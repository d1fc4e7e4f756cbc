/*
 * Takes the typed name of a new layer and turns it into a layer when the page is left. The
 * exchange moves the text between the edit field and `name`, so OnKillActive works on `name`
 * alone. A page that already has a layer shows its name in a disabled field and creates nothing.
 */
#include "app/forms/layer_page.h"

#include "app/forms/layer_form_ids.h"
#include "app/map/map.h"
#include "app/map/vector_layer.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"

CLayerPage::CLayerPage(Map* map) : ui::PropertyPage(kTemplateId), map_(map) {}

bool CLayerPage::OnInitDialog() {
    if (layer != nullptr)
        name = layer->GetName();
    ui::PropertyPage::OnInitDialog();
    if (layer != nullptr)
        if (ui::Control* edit = Item(kNameId))
            edit->Enable(false);
    return true;
}

void CLayerPage::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, kNameId, name);
}

bool CLayerPage::OnKillActive() {
    if (!ui::PropertyPage::OnKillActive())
        return false;
    if (name.empty()) {
        ui::MessageBoxById(IDS_SPECIFY_LAYER_NAME);
        return false;
    }
    // Also true once this page has made its layer, so going back and leaving again does not create
    // a second one.
    if (layer != nullptr)
        return true;
    // A DXF job's map takes the name as the layer's name in its drawing.
    MapLayer* created = map_ != nullptr ? map_->OpenLayer(name, true, 0, 0, true) : nullptr;
    if (created == nullptr || created->GetKind() != MapLayer::kVector) {
        ui::MessageBoxById(IDS_CANNOT_ADD_LAYER);
        return false;
    }
    layer = static_cast<VectorLayer*>(created);
    if (onLayerCreated)
        onLayerCreated(layer);
    return true;
}
