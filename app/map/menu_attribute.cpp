/*
 * Holds a pick list in memory and moves it to and from a text file. Adding, removing and cutting
 * items touch only the memory; the file changes through Save and DeleteStore. SetName, run by the
 * constructor, works out the file's path, and an empty path marks a list without a store, which
 * every store operation tests first. Load appends, so a caller that wants only the stored items
 * clears the list before it.
 */
#include "app/map/menu_attribute.h"

#include <algorithm>

#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

namespace {
constexpr size_t kMaxPath = 259;
}

int MenuAttribute::AddItem(const std::wstring& text) {
    // Load depends on this limit too: it ignores the result, so surplus lines are read but not
    // kept.
    if (GetCount() >= kMaxItems)
        return 0;
    items_.push_back(text);
    return 1;
}

void MenuAttribute::RemoveItem(int index) {
    if (index >= 0 && index < GetCount())
        items_.erase(items_.begin() + index);
}

void MenuAttribute::TruncateItems(int length) {
    // A negative length counts as 0 and empties the items; cast directly, it would become a huge
    // limit and cut nothing.
    const size_t limit = static_cast<size_t>(std::max(length, 0));
    for (std::wstring& item : items_)
        if (item.size() > limit)
            item.resize(limit);
}

FileMenuAttribute::FileMenuAttribute(const std::wstring& basePath, const std::wstring& suffix) : basePath_(basePath) {
    SetName(suffix, nullptr);
}

std::wstring FileMenuAttribute::SetName(const std::wstring& suffix, const std::wstring* secondSuffix) {
    // Built from the base path each time, so repeated renames do not pile up suffixes:
    // `\L\roads.shp` with `_3` gives `\L\roads_3.mnu`.
    std::wstring name = basePath_;
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    name += suffix;
    if (secondSuffix != nullptr)
        name += *secondSuffix;
    name += L".mnu";
    path_ = basePath_.size() <= kMaxPath && name.size() <= kMaxPath ? name : std::wstring();
    return path_;
}

int FileMenuAttribute::Exists() {
    if (path_.empty())
        return 0;
    // A file that exists but cannot be opened for reading counts as missing.
    files::UniqueFile file(files::OpenFile(path_, "rt"));
    return file ? 1 : 0;
}

int FileMenuAttribute::Save() {
    if (path_.empty())
        return 0;
    std::wstring text;
    for (int i = 0; i < GetCount(); ++i)
        text += GetItem(i) + L"\n";
    return files::WriteAnsiTextFile(path_, text) ? 1 : 0;
}

int FileMenuAttribute::Load() {
    std::wstring text;
    if (path_.empty() || !files::ReadAnsiTextFile(path_, text))
        return 0;
    // Whole lines become items, whatever their length: a list reads back exactly as it was saved.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        // An empty line between two others becomes an empty item, which keeps the later items at
        // their index.
        AddItem(text.substr(start, end - start));
        start = end + 1;
    }
    return 1;
}

int FileMenuAttribute::DeleteStore() {
    return !path_.empty() && files::DeleteFile(path_) ? 1 : 0;
}
