#include "app/map/symbols.h"

#include "platform/gdi/colour.h"
#include "platform/ui/resources.h"

Symbols TheSymbols;

Symbols::Symbols() = default;
Symbols::~Symbols() = default;

bool Symbols::Load(const gdi::Bitmap& strip, int cellSize) {
    auto list = std::make_unique<gdi::ImageList>(cellSize, cellSize);
    if (strip.IsNull() || list->AddMasked(strip, gdi::Rgb(255, 0, 255)) < 0)
        return false;
    images_ = std::move(list);
    firstFileImage_ = images_->Count();
    fileSymbols_ = 0;
    return true;
}

int Symbols::GetSymbolCount() const {
    return kBuiltInCount + fileSymbols_;
}

int Symbols::ListToImage(int listIndex) const {
    return listIndex < kBuiltInCount ? listIndex : firstFileImage_ - kBuiltInCount + listIndex;
}

int Symbols::ImageToList(int imageIndex) const {
    if (imageIndex < kBuiltInCount)
        return imageIndex;
    if (imageIndex >= firstFileImage_)
        return kBuiltInCount - firstFileImage_ + imageIndex;
    return -1;
}

std::wstring Symbols::GetSymbolName(int listIndex) const {
    if (IsBuiltInSymbol(listIndex))
        return ui::LoadString(590 + listIndex);
    return {};
}

std::wstring Symbols::GetSymbolNameByImage(int imageIndex) const {
    const int list = ImageToList(imageIndex);
    return list < 0 ? std::wstring() : GetSymbolName(list);
}

bool LoadSymbolLibrary(int bitmapId, int cellSize) {
    return TheSymbols.Load(ui::LoadBitmapResource(bitmapId), cellSize);
}

int Symbols::FindSymbol(const std::wstring& name) const {
    for (int listIndex = kBuiltInCount; listIndex < GetSymbolCount(); ++listIndex)
        if (GetSymbolName(listIndex) == name)
            return ListToImage(listIndex);
    return 0;
}
