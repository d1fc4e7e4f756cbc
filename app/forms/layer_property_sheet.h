// CLayerPropertySheet: how one vector layer is drawn (symbol, colour, line style, fill, label field,
// the scale below which it is hidden) and which fields it has. Its pages follow the geometry of the
// layer's storage; for a new layer of a DXF job (no layer given) the Layer page comes first and
// creates the layer under the name typed there. Each display page writes into the layer when it is
// left; the opener saves the display settings after OK.
#pragma once

#include "app/forms/layer_attribute_page.h"
#include "app/forms/label_scale_pages.h"
#include "app/forms/layer_page.h"
#include "app/forms/layer_style_pages.h"
#include "app/map/symbol_page.h"
#include "platform/ui/property_sheet.h"

#include <functional>
#include <string>
#include <vector>

class Map;
class VectorLayer;

class CLayerPropertySheet : public ui::PropertySheet {
public:
    enum Page { kLayerPage, kSymbolPage, kColorPage, kStylePage, kFillPage, kAttributePage, kLabelPage, kScalePage };
    // The pages offered for a layer (null: a new layer), in order.
    static std::vector<Page> PagesFor(VectorLayer* layer);

    // `map` is the job map a new layer is created in; `readOnly` goes to the attribute page.
    CLayerPropertySheet(Map* map, VectorLayer* layer, const std::wstring& caption, ui::Window* parent = nullptr,
                        int firstPage = 0, bool readOnly = false);

    Map* const map;
    VectorLayer* layer; // the edited layer; for a new layer set once the Layer page created it
    const bool readOnly;
    // The name of a copy of the layer that the attribute page wrote under a new field schema
    // ("new" + name); empty when the fields changed in place or not at all.
    std::wstring newLayerName;
    // After the symbol page was left: the opener lets every layer find its symbol again.
    std::function<void()> onSymbolsChanged;

    void OnOK() override;

private:
    void SetLayer(VectorLayer* edited);
    // The attribute definitions' page: the edited layer's fields, read-only by `readOnly`.
    void AddAttributePage();

    CLayerPage layerPage_;
    CSymbolPage symbolPage_;
    CColorPage colorPage_;
    CStylePage stylePage_;
    CFillPage fillPage_;
    CLayerAttributePage attributePage_;
    CLabelPage labelPage_;
    CScalePage scalePage_;
};
