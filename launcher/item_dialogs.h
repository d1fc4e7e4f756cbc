// The item editor (dialog 103), the icon chooser (dialog 138) and the file and folder choosers
// (dialogs 104 and 143) of the launcher's options. The choosers browse the device root with the
// shell's icons and type names.
#pragma once

#include "launcher/launcher_settings.h"
#include "platform/gdi/image_list.h"
#include "platform/ui/dialog.h"

#include <string>
#include <vector>

namespace launcher {

enum ItemDialogControl {
    IdcItemName = 1101,
    IdcItemPath = 1103,
    IdcItemPathBrowse = 1104,
    IdcItemCommand = 1106,
    IdcItemCommandBrowse = 1107,
    IdcItemChangeIcon = 1108,
    IdcItemIcon = 1109,
    IdcIconPath = 1201,
    IdcIconPathBrowse = 1202,
    IdcIconNumber = 1204,
    IdcIconNext = 1205,
    IdcIconPrevious = 1206,
    IdcIconZero = 1207,
    IdcIconCheck = 1208,
    IdcIconLarge = 1209,
    IdcIconSmall = 1210,
    IdcChooserPath = 1300,
    IdcChooserUp = 1301,
    IdcChooserList = 1302,
};

// The item editor: fields from `item`; after OK (IdOk) Item() holds the edited values.
class ItemEditor : public ui::Dialog {
public:
    explicit ItemEditor(const LauncherItem& item, ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    const LauncherItem& Item() const { return item_; }

private:
    LauncherItem item_;
};

// The icon chooser over `iconPath` (or `filePath` when that is empty) from icon number `number`.
class IconChooser : public ui::Dialog {
public:
    IconChooser(const std::wstring& iconPath, int number, const std::wstring& filePath, ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    void Next();
    void Previous();
    const std::wstring& IconPath() const { return path_; }
    int Number() const { return number_; }

private:
    std::wstring Source() const;
    void Show();
    void ReadFields();

    std::wstring path_;
    int number_;
    std::wstring filePath_;
};

// The file chooser (folders false) or folder chooser (true) from folder `start` (a device path).
class FileChooser : public ui::Dialog {
public:
    struct Entry {
        std::wstring name;
        bool folder = false;
        std::uint64_t size = 0;
        std::int64_t time = 0; // seconds since 1970
    };
    FileChooser(bool folders, const std::wstring& start, ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    void Enter(const std::wstring& folder);
    void Up();
    void SortBy(int column);
    const std::wstring& Folder() const { return folder_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::wstring& Chosen() const { return chosen_; }

private:
    void Fill();

    bool folders_;
    std::wstring folder_;
    std::vector<Entry> entries_;
    std::wstring chosen_;
    int sortColumn_ = 0;
    bool ascending_ = true;
    gdi::ImageList icons_{16, 16};
};

// Edit fields of `dialog` raise the input panel when they get the focus and lower it when they lose it.
void RaiseInputPanelOnEdits(ui::Dialog& dialog);

// "%ld KB" of a size: rounded up to whole kilobytes (1 to 1,024 bytes give 1, 0 gives 0).
std::wstring SizeText(std::uint64_t bytes);
// A device path joined to a name ("\" + name at the root).
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// 1 when a file was chosen into `path` (dialog 104), else 0.
int PickFile(ui::Window* owner, const std::wstring& start, std::wstring& path);
// 1 when a folder was chosen into `path` (dialog 143), else 0.
int PickFolder(ui::Window* owner, std::wstring& path);

} // namespace launcher
