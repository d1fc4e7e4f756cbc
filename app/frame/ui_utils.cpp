/*
 * These helpers hold no state: sizes come from the screen at each call, and the keyboard switch
 * and job document are reached through the application object, which may be absent. The two path
 * functions edit the caller's buffer in place and undo each other, given a base folder in the form
 * GetPathFolder returns, closing backslash included.
 */
#include "app/frame/ui_utils.h"

#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cstring>

int ScreenPixelsPerInchY() {
    return ui::ScreenDpiY();
}

int PointsToPixelsY(float points) {
    return gdi::PointsToPixels(points, ui::ScreenDpiY());
}

int PointsToPixelsX(float points) {
    return gdi::PointsToPixels(points, ui::ScreenDpiX());
}

bool IsVgaScreen() {
    return ui::ScreenWidth() >= 480 && ui::ScreenHeight() >= 640;
}

bool GetUseLargeKeyboard() {
    CKVBApp* app = GetKVBApp();
    return app != nullptr && app->UseLargeKeyboard;
}

void SetUseLargeKeyboard(bool large) {
    if (CKVBApp* app = GetKVBApp())
        app->UseLargeKeyboard = large;
}

// "\Maps\town.map" gives "\Maps\", "Maps\town.map" gives the same, and "\town.map" gives a single
// backslash.
std::wstring GetPathFolder(const std::wstring& path) {
    const std::size_t last = path.rfind(L'\\');
    if (last == std::wstring::npos)
        return {};
    std::wstring folder = path.substr(0, last);
    if (folder.empty() || folder.front() != L'\\')
        folder.insert(folder.begin(), L'\\');
    if (folder.back() != L'\\')
        folder.push_back(L'\\');
    return folder;
}

namespace {
// `capacity` counts the terminator. A longer result is dropped and the callers still return true,
// so true means the path was of the right kind, not that the buffer changed.
void StoreIfFits(const std::wstring& result, wchar_t* buffer, std::size_t capacity) {
    if (result.size() + 1 <= capacity)
        std::wmemcpy(buffer, result.c_str(), result.size() + 1);
}
} // namespace

bool MakeAbsolutePath(const std::wstring& baseFolder, wchar_t* path, std::size_t capacity) {
    if (path == nullptr || path[0] == L'\0' || path[0] == L'\\' || baseFolder.empty())
        return false;
    StoreIfFits(baseFolder + path, path, capacity);
    return true;
}

bool MakeRelativePath(const std::wstring& baseFolder, wchar_t* path, std::size_t capacity) {
    if (path == nullptr || path[0] != L'\\' || baseFolder.empty())
        return false;
    const std::wstring whole(path);
    // The match may lie anywhere: base "\Maps\" turns "\Card\Maps\a.shp" into "a.shp".
    const std::size_t at = whole.find(baseFolder);
    if (at == std::wstring::npos)
        return false;
    StoreIfFits(whole.substr(at + baseFolder.size()), path, capacity);
    return true;
}

CKVBDoc* GetMainDocument() {
    CKVBApp* app = GetKVBApp();
    ui::MainFrame* frame = app != nullptr ? app->GetMainWindow() : nullptr;
    return frame != nullptr ? dynamic_cast<CKVBDoc*>(frame->GetActiveDocument()) : nullptr;
}

int CMyComboBox::ListHeight(int itemHeight, int count) {
    // Three entries give five rows; from six entries on the height stays at eight.
    return itemHeight * std::min(count + 2, 8);
}

void CMyComboBox::OnDropdown() {
    SetDropDownHeight(ListHeight(GetItemHeight(), GetCount()));
}
