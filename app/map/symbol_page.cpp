/*
 * Lets the user pick a layer's symbol from a list and change the shared symbol library. List rows
 * and the library's list indexes are the same numbers, so OnAdd and OnRemove must change both
 * sides together. The layer has to be set before the dialog is created, because OnInitDialog and
 * OnItemChanged use it without a test. Adding and removing act on the library at once, and a
 * cancel does not undo them.
 */
#include "app/map/symbol_page.h"

#include "app/map/vector_layer.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <algorithm>

CSymbolPage::CSymbolPage(VectorLayer& layer, Symbols& symbols) : CSymbolPage(symbols) {
    layer_ = &layer;
}

CSymbolPage::CSymbolPage(Symbols& symbols)
    : ui::PropertyPage(kTemplateId), layer_(nullptr), symbols_(symbols), ownImages_(16, 16) {
    OnCommand(kAddId, [this] { OnAdd(); });
    OnCommand(kRemoveId, [this] { OnRemove(); });
    OnNotifyInfo(kListId, ui::Notify::ItemChanged, [this](const ui::NotifyInfo& info) { OnItemChanged(info.row); });
}

bool CSymbolPage::OnInitDialog() {
    Attach(kListId, list_);
    ui::PropertyPage::OnInitDialog();
    // Saved before a row is selected, because OnItemChanged overwrites the layer's name.
    openingName_ = layer_->symbolName;
    const ui::Rect area = list_.GetClientRect();
    list_.InsertColumn(0, L"", std::max(area.right - area.left, 1));
    ShowLibraryImages();
    for (int i = 0; i < symbols_.GetSymbolCount(); ++i)
        list_.InsertItem(i, symbols_.GetSymbolName(i), symbols_.ListToImage(i));
    const int current = symbols_.ImageToList(layer_->symbolIndex);
    if (current >= 0 && current < list_.GetItemCount()) {
        list_.SetSelected(current);
        list_.SetFocusedRow(current);
        list_.EnsureVisible(current);
    }
    // Sets the Remove button for the opening state. With no matching row, current is -1 and the
    // layer's name stays as it is.
    OnItemChanged(current);
    // 9.75 points in screen pixels, bold Arial, as the program's other emphasised buttons.
    bold_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {kAddId, kRemoveId})
        if (ui::Control* button = Item(id))
            button->SetFont(bold_);
    return true;
}

void CSymbolPage::ShowLibraryImages() {
    list_.SetSmallImageList(symbols_.GetImageList());
}

void CSymbolPage::ShowOwnImages() {
    if (IsPageCreated())
        list_.SetSmallImageList(&ownImages_);
}

// The button follows the real selection and not the reported row, since a row that loses its
// selection may be reported too. For the same reason the name is taken just from a row that is
// selected. A built-in symbol is stored as an empty name, as Symbols::FindSymbol searches file
// symbols.
void CSymbolPage::OnItemChanged(int row) {
    const int selected = list_.GetNextSelected(-1);
    if (ui::Control* remove = Item(kRemoveId))
        remove->Enable(selected >= 0 && !symbols_.IsBuiltInSymbol(selected));
    if (row >= 0 && list_.IsSelected(row))
        layer_->symbolName = symbols_.IsBuiltInSymbol(row) ? std::wstring() : symbols_.GetSymbolName(row);
}

void CSymbolPage::OnAdd() {
    std::wstring path;
    if (!ui::ChooseFile(false, L"", ui::LoadString(kFilterString), L"bmp", L"", path))
        return;
    // This is an image index, not a row, so the name is looked up by image. The new symbol is the
    // library's last, which matches the row appended to the list.
    const int image = symbols_.AddSymbolFromFile(path);
    if (image < 0) {
        ui::MessageBoxById(kCannotAddString, ui::MbOk);
        return;
    }
    list_.InsertItem(list_.GetItemCount(), symbols_.GetSymbolNameByImage(image), image);
}

void CSymbolPage::OnRemove() {
    const int row = list_.GetNextSelected(-1);
    // The button is off for built-in symbols; a built-in row is never taken out of the list.
    if (row < 0 || symbols_.IsBuiltInSymbol(row))
        return;
    // The selection moves while list and library still agree, so OnItemChanged reads the right
    // name for the row above.
    list_.SetSelected(row - 1);
    list_.SetFocusedRow(row - 1); // the focus leaves the row before it goes
    list_.DeleteItem(row);
    symbols_.RemoveSymbol(row);
    // The later symbols have moved down by one image, so the rows from the removed one on need
    // their new image index.
    for (int i = row; i < list_.GetItemCount(); ++i)
        list_.SetItemImage(i, symbols_.ListToImage(i));
}

bool CSymbolPage::OnSetActive() {
    if (IsPageCreated())
        ShowLibraryImages();
    return ui::PropertyPage::OnSetActive();
}

bool CSymbolPage::OnKillActive() {
    // When the base class refuses to leave, the layer and the list's pictures stay untouched.
    if (!ui::PropertyPage::OnKillActive())
        return false;
    const int row = list_.GetNextSelected(-1);
    if (row >= 0) {
        layer_->symbolIndex = row;
        // A built-in row needs nothing here, as OnItemChanged emptied the name on selection.
        if (!symbols_.IsBuiltInSymbol(row))
            layer_->symbolName = symbols_.GetSymbolName(row);
    }
    if (onSymbolsChanged)
        onSymbolsChanged();
    ShowOwnImages();
    return true;
}

void CSymbolPage::OnCancel() {
    // On a page never created openingName_ is still empty, and restoring it would wipe the layer's
    // name.
    if (IsPageCreated())
        layer_->symbolName = openingName_;
    ShowOwnImages();
    ui::PropertyPage::OnCancel();
}
