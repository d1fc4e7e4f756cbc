// The "Symbol" page of a layer's property sheet (dialog 211): every symbol of the library in a list
// with its picture, "Add..." (copies a bitmap file into the icons folder) and "Remove" (file symbols
// only; deletes the file). While the page shows, its list draws from the library's image list; when
// the page is left or cancelled, the list gets back the page's own empty list, so the library's list
// is never destroyed with the control. Selecting an item names the layer's symbol at once; a cancel
// gives the layer back the name it had. Leaving the page sets the layer's symbol and then calls
// `onSymbolsChanged`, where the document lets every layer find its symbol name again.
#pragma once

#include <functional>

#include "app/map/symbols.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/image_list.h"
#include "platform/ui/list_view.h"
#include "platform/ui/property_sheet.h"

class VectorLayer;

class CSymbolPage : public ui::PropertyPage {
public:
    static constexpr int kTemplateId = 211;
    static constexpr int kListId = 1039;
    static constexpr int kAddId = 1015;
    static constexpr int kRemoveId = 1023;
    static constexpr int kFilterString = 391;
    static constexpr int kCannotAddString = 392;

    CSymbolPage(VectorLayer& layer, Symbols& symbols = TheSymbols);
    // A page whose layer comes later (a new layer's sheet names it before the page first shows).
    explicit CSymbolPage(Symbols& symbols = TheSymbols);
    void SetLayer(VectorLayer& layer) { layer_ = &layer; }

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnCancel() override;

    void OnItemChanged(int row);
    void OnAdd();
    void OnRemove();

    std::function<void()> onSymbolsChanged;

private:
    void ShowLibraryImages();
    void ShowOwnImages();

    VectorLayer* layer_;
    Symbols& symbols_;
    std::wstring openingName_; // the layer's symbol name when the page opened, put back on cancel
    gdi::ImageList ownImages_;
    gdi::Font bold_;
    ui::ListView list_;
};
