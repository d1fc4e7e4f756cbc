// Pick lists of one attribute field. MenuAttribute is the abstract list: up to 50 item texts owned
// by the list, and a store behind it that the subclass decides. FileMenuAttribute keeps its list
// in a ".mnu" text file beside the layer: one item a line, in list order, no header and no count;
// an empty file is an empty list. The file is ANSI text (CR LF) like the program's other side files.
#pragma once

#include <string>
#include <vector>

class MenuAttribute {
public:
    static constexpr int kMaxItems = 50;

    MenuAttribute() = default;
    MenuAttribute(const MenuAttribute&) = delete;
    MenuAttribute& operator=(const MenuAttribute&) = delete;
    virtual ~MenuAttribute() = default;

    // 1 when the list's store exists.
    virtual int Exists() = 0;
    // 1 when the store was written, 0 when it cannot be written.
    virtual int Save() = 0;
    // Appends the stored items to those present (items past the 50th are dropped); 1 when the store
    // was read, 0 when it cannot be opened.
    virtual int Load() = 0;
    // Removes the store; the removal's result.
    virtual int DeleteStore() = 0;
    // Renames the store from a suffix and an optional second suffix; returns the new name.
    virtual std::wstring SetName(const std::wstring& suffix, const std::wstring* secondSuffix) = 0;

    int GetCount() const { return static_cast<int>(items_.size()); }
    const std::wstring& GetItem(int index) const { return items_.at(static_cast<size_t>(index)); }
    // Appends a copy of the text; 0 when the list already holds 50 items.
    int AddItem(const std::wstring& text);
    // Removes item `index` when it exists; the later items move down.
    void RemoveItem(int index);
    void Clear() { items_.clear(); }
    // Cuts every item longer than `length` characters to its first `length`.
    void TruncateItems(int length);

private:
    std::vector<std::wstring> items_;
};

class FileMenuAttribute : public MenuAttribute {
public:
    // The list of `basePath` (a layer file, or a name without extension) and `suffix`.
    FileMenuAttribute(const std::wstring& basePath, const std::wstring& suffix);

    int Exists() override;
    int Save() override;
    int Load() override;
    int DeleteStore() override;
    // The base path with everything from its last "." (anywhere in the path, a folder's too)
    // replaced by the suffix (or the suffix appended when there is no "."), then the second suffix,
    // then ".mnu". A name of more than 259 characters leaves the list without a store: every store
    // operation then fails.
    std::wstring SetName(const std::wstring& suffix, const std::wstring* secondSuffix) override;

    const std::wstring& GetPath() const { return path_; }

private:
    std::wstring path_;
    std::wstring basePath_;
};
