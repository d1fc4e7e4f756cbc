// The program's one point-symbol library: the built-in symbols of a bitmap strip in one image list
// of square cells (32 pixels on a VGA screen, 16 otherwise), with magenta transparent, and their
// names (string 590 + i of the string table). Made empty before start-up, filled once by
// LoadSymbolLibrary. Symbols from bitmap files of the icons folder join the same list later.
#pragma once

#include "platform/gdi/image_list.h"

#include <memory>
#include <string>
#include <vector>

class Symbols {
public:
    static constexpr int kBuiltInCount = 57;

    Symbols();
    ~Symbols();

    // Cuts `strip` into cells of `cellSize` pixels. False when the strip holds no cell.
    bool Load(const gdi::Bitmap& strip, int cellSize);
    bool IsLoaded() const { return images_ != nullptr; }

    // Null until loaded.
    const gdi::ImageList* GetImageList() const { return images_.get(); }
    // The symbols offered in lists.
    int GetSymbolCount() const;
    bool IsBuiltInSymbol(int listIndex) const { return listIndex >= 0 && listIndex < kBuiltInCount; }
    int ListToImage(int listIndex) const;
    int ImageToList(int imageIndex) const;
    // A built-in symbol's name; empty for an index without a symbol.
    std::wstring GetSymbolName(int listIndex) const;
    std::wstring GetSymbolNameByImage(int imageIndex) const;
    // The image index of the first file symbol named `name` (compared exactly); 0 when none is.
    int FindSymbol(const std::wstring& name) const;

    // The icons folder beside the program ("...\icons\"); made by LoadFileSymbols.
    static std::wstring IconsFolder();
    // Adds every ".bmp" file of the icons folder (made when missing), in name order; a file that
    // cannot be loaded is passed over.
    void LoadFileSymbols();
    // Adds a bitmap file of the icons folder, scaled into one cell when it is another size, black
    // transparent; its image index, or -1.
    int AddSymbolFile(const std::wstring& path);
    // Copies a bitmap file into the icons folder (never over a file there) and adds it; its image
    // index, or -1.
    int AddSymbolFromFile(const std::wstring& path);
    // Removes file symbol `listIndex` and deletes its file; later symbols move down by one. Nothing
    // for a built-in symbol or an index beyond the list.
    void RemoveSymbol(int listIndex);

private:
    std::unique_ptr<gdi::ImageList> images_;
    int firstFileImage_ = kBuiltInCount;
    int fileSymbols_ = 0;
    std::vector<std::wstring> fileNames_;
};

extern Symbols TheSymbols;

// Loads TheSymbols from bitmap resource `bitmapId` of the resource modules in `cellSize` cells.
bool LoadSymbolLibrary(int bitmapId, int cellSize);
