/*
 * Builds the pages that suit one layer and points them at it. The constructor first hands the
 * layer to the pages, then adds those that PagesFor lists. With no layer given, the Layer page
 * creates one when it is left, and its callback runs SetLayer again so that the pages behind it
 * work on the new layer. After OK the sheet takes over the name of a copy from the attribute page.
 */
#include "app/forms/layer_property_sheet.h"

#include "app/map/vector_layer.h"

std::vector<CLayerPropertySheet::Page> CLayerPropertySheet::PagesFor(VectorLayer* layer) {
    if (layer == nullptr)
        return {kLayerPage, kSymbolPage, kColorPage, kStylePage, kFillPage, kAttributePage, kLabelPage, kScalePage};
    VectorStorage* storage = layer->GetStorage();
    switch (storage != nullptr ? storage->GetGeometryType() : kGeometryNone) {
    case kGeometryPoint:
        return {kSymbolPage, kAttributePage, kLabelPage, kScalePage};
    case kGeometryLine:
        return {kColorPage, kStylePage, kAttributePage, kLabelPage, kScalePage};
    case kGeometryArea:
        return {kColorPage, kFillPage, kAttributePage, kLabelPage, kScalePage};
    // Mixed features or no storage: any of the display pages may matter, so just the Layer page is
    // left out.
    default:
        return {kSymbolPage, kColorPage, kStylePage, kFillPage, kAttributePage, kLabelPage, kScalePage};
    }
}

CLayerPropertySheet::CLayerPropertySheet(Map* m, VectorLayer* edited, const std::wstring& caption, ui::Window* parent,
                                         int firstPage, bool attributesReadOnly)
    : ui::PropertySheet(caption, parent, firstPage), map(m), layer(nullptr), readOnly(attributesReadOnly),
      layerPage_(m) {
    SetLayer(edited);
    layerPage_.onLayerCreated = [this](VectorLayer* created) { SetLayer(created); };
    // The sheet's own layer looks up its symbol first; the opener is told afterwards and sees to
    // the layers outside the sheet.
    symbolPage_.onSymbolsChanged = [this] {
        if (layer != nullptr)
            layer->ResolveSymbol();
        if (onSymbolsChanged)
            onSymbolsChanged();
    };
    // The set of pages is fixed here from `edited`. A layer created later changes what the pages
    // work on, not which pages are offered.
    for (Page page : PagesFor(edited)) {
        switch (page) {
        case kLayerPage:
            AddPage(layerPage_);
            break;
        case kSymbolPage:
            AddPage(symbolPage_);
            break;
        case kColorPage:
            AddPage(colorPage_);
            break;
        case kStylePage:
            AddPage(stylePage_);
            break;
        case kFillPage:
            AddPage(fillPage_);
            break;
        case kAttributePage:
            AddAttributePage();
            break;
        case kLabelPage:
            AddPage(labelPage_);
            break;
        case kScalePage:
            AddPage(scalePage_);
            break;
        }
    }
}

void CLayerPropertySheet::SetLayer(VectorLayer* edited) {
    layer = edited;
    layerPage_.layer = edited;
    // The symbol page takes a reference, so it is not called until there is a layer.
    if (edited != nullptr)
        symbolPage_.SetLayer(*edited);
    colorPage_.layer = edited;
    stylePage_.layer = edited;
    fillPage_.layer = edited;
    attributePage_.layer = edited;
    labelPage_.layer = edited;
    scalePage_.layer = edited;
}

void CLayerPropertySheet::AddAttributePage() {
    attributePage_.jobMap = map;
    attributePage_.readOnly = readOnly ? 1 : 0;
    AddPage(attributePage_);
}

void CLayerPropertySheet::OnOK() {
    ui::PropertySheet::OnOK();
    // Leaving the attribute page may have written a copy of the layer under its new fields.
    if (!attributePage_.newLayerName.empty())
        newLayerName = attributePage_.newLayerName;
}
