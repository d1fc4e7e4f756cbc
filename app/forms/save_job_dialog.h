// The new-job dialog: a title and a type list ("Survey File (*.csv)|*.csv|..."); after OK it gives
// the chosen path with its type's extension and the index of that type (0 the first): the type
// chosen in the list when the path ends like it (types may share an extension), else the first
// type whose extension the path has. Until its
// own layout comes, it asks through the framework's save-file dialog.
#pragma once

#include <string>

class CSaveJobDialog {
public:
    // `initialPath`: the file the dialog starts at (none: "\My Documents").
    CSaveJobDialog(std::wstring title, std::wstring filter, std::wstring initialPath = {});

    // IdOk with a path, IdCancel when the user cancelled.
    int DoModal();
    const std::wstring& GetPathName() const { return path_; }
    int GetTypeIndex() const { return typeIndex_; }

    // The index of the first type whose pattern ("*.csv") ends like `path`, without regard to
    // case; 0 when none does.
    static int TypeIndexOf(const std::wstring& filter, const std::wstring& path);

private:
    std::wstring title_;
    std::wstring filter_;
    std::wstring initialPath_;
    std::wstring path_;
    int typeIndex_ = 0;
};
