/*
 * Keeps built-in and file symbols in one image list and converts between list indexes and image
 * indexes. The strip's cells come first and file symbols follow from firstFileImage_, while list
 * indexes go straight from the last built-in symbol to the first file symbol. fileNames_,
 * fileSymbols_ and the images from firstFileImage_ on must keep the same order and length. Load
 * has to succeed before symbols can be added or removed, and LoadFileSymbols comes after it, as in
 * LoadSymbolLibrary.
 */
#include "app/map/symbols.h"

#include "platform/gdi/colour.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/files/file_find.h"
#include "platform/files/file_ops.h"
#include "platform/gdi/device_context.h"
#include "platform/ui/resources.h"

Symbols TheSymbols;

Symbols::Symbols() = default;
Symbols::~Symbols() = default;

// Fills a new list first and swaps it in on success, so a failure keeps the old library. Magenta
// is the strip's transparent colour. File symbols are forgotten here and must be loaded again.
bool Symbols::Load(const gdi::Bitmap& strip, int cellSize) {
    auto list = std::make_unique<gdi::ImageList>(cellSize, cellSize);
    if (strip.IsNull() || list->AddMasked(strip, gdi::Rgb(255, 0, 255)) < 0)
        return false;
    images_ = std::move(list);
    firstFileImage_ = images_->Count();
    fileSymbols_ = 0;
    fileNames_.clear();
    return true;
}

int Symbols::GetSymbolCount() const {
    return kBuiltInCount + fileSymbols_;
}

// Strip cells beyond the built-in symbols are skipped: with 20 built-ins and 25 cells, list index
// 21 is image 25 - 20 + 21 = 26.
int Symbols::ListToImage(int listIndex) const {
    return listIndex < kBuiltInCount ? listIndex : firstFileImage_ - kBuiltInCount + listIndex;
}

// The reverse of ListToImage: in that example image 26 gives 21, and image 22, a spare cell, gives
// -1.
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
    // File symbols are named by their file name, extension included; an index past the last one
    // gives an empty name.
    const int file = listIndex - kBuiltInCount;
    if (file >= 0 && file < static_cast<int>(fileNames_.size()))
        return fileNames_[static_cast<size_t>(file)];
    return {};
}

std::wstring Symbols::IconsFolder() {
    const std::wstring program = files::ProgramFile();
    const size_t slash = program.rfind(L'\\');
    return (slash == std::wstring::npos ? std::wstring() : program.substr(0, slash)) + L"\\icons\\";
}

void Symbols::LoadFileSymbols() {
    if (!images_)
        return;
    const std::wstring folder = IconsFolder();
    // Drops the trailing backslash that IconsFolder adds for joining file names.
    files::CreateFolders(folder.substr(0, folder.size() - 1));
    for (const files::FindData& found : files::ListFiles(folder + L"*.bmp"))
        AddSymbolFile(folder + found.name);
}

// Returns the new image index, or -1 with the library unchanged. A bitmap of another size is
// stretched to the cell without keeping its proportions. Black becomes transparent here, unlike
// the magenta of the strip.
int Symbols::AddSymbolFile(const std::wstring& path) {
    if (!images_)
        return -1;
    const size_t slash = path.rfind(L'\\');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    name = name.substr(0, 260);
    std::string host;
    if (!files::ToHostPath(path, host))
        return -1;
    gdi::Bitmap bitmap = gdi::Bitmap::FromFile(host);
    if (bitmap.IsNull())
        return -1;
    const int cell = images_->CellWidth();
    if (bitmap.Width() != cell || bitmap.Height() != cell) {
        gdi::MemoryContext scaled(cell, cell, gdi::Rgb(0, 0, 0));
        scaled.StretchBlt(0, 0, cell, cell, bitmap, 0, 0, bitmap.Width(), bitmap.Height(), gdi::Rop::SrcCopy);
        bitmap = scaled.GetBitmap();
    }
    // Appended after the last file symbol: the images beyond the built-in strip are all file symbols.
    const int index = images_->AddMasked(bitmap, gdi::Rgb(0, 0, 0));
    if (index < 0)
        return -1;
    // The name and the count follow after the image is in, so a failed add cannot put them out of
    // step.
    fileNames_.push_back(name);
    ++fileSymbols_;
    return index;
}

// The symbol is loaded from the copy in the icons folder, the place where RemoveSymbol later looks
// for the file to delete.
int Symbols::AddSymbolFromFile(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    const std::wstring target = IconsFolder() + (slash == std::wstring::npos ? path : path.substr(slash + 1));
    if (!files::CopyFile(path, target, true))
        return -1;
    return AddSymbolFile(target);
}

void Symbols::RemoveSymbol(int listIndex) {
    if (!images_ || IsBuiltInSymbol(listIndex) || listIndex < 0 || listIndex >= GetSymbolCount())
        return;
    // Worked out before anything is removed. Afterwards the file symbols behind this one have list
    // and image indexes one lower, so indexes held elsewhere must be looked up again.
    const int image = ListToImage(listIndex);
    if (image >= images_->Count())
        return;
    images_->Remove(image);
    const size_t file = static_cast<size_t>(listIndex - kBuiltInCount);
    files::DeleteFile(IconsFolder() + fileNames_[file]);
    fileNames_.erase(fileNames_.begin() + static_cast<std::ptrdiff_t>(file));
    --fileSymbols_;
}

std::wstring Symbols::GetSymbolNameByImage(int imageIndex) const {
    const int list = ImageToList(imageIndex);
    return list < 0 ? std::wstring() : GetSymbolName(list);
}

bool LoadSymbolLibrary(int bitmapId, int cellSize) {
    if (!TheSymbols.Load(ui::LoadBitmapResource(bitmapId), cellSize))
        return false;
    TheSymbols.LoadFileSymbols();
    return true;
}

// Returns an image index, not a list index. The comparison is exact, case included, and the first
// match wins. An unknown name gives image 0, so a layer whose symbol was removed falls back to the
// first built-in one.
int Symbols::FindSymbol(const std::wstring& name) const {
    for (int listIndex = kBuiltInCount; listIndex < GetSymbolCount(); ++listIndex)
        if (GetSymbolName(listIndex) == name)
            return ListToImage(listIndex);
    return 0;
}
