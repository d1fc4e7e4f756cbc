// The launcher's options dialog (dialog 500): the items of each group in a list with the group
// tabs above, and the commands that edit them; it opens the Options (125) and Settings (135)
// tabbed dialogs, the item editor and the choosers (item_dialogs.h, settings_sheets.h). OK stores
// the list and saves the settings; OK and Cancel both take the current group back to the first
// enabled one, and the refresh broadcast tells the home screen to re-query the panel. Changes the
// sub-dialogs made stay in memory after Cancel; only OK writes them to the stores.
//
// Modal when the home screen's settings open it (entry 241), modeless (one at a time) when the
// panel opens it.
#pragma once

#include "launcher/launcher_settings.h"
#include "platform/gdi/image_list.h"
#include "platform/ui/dialog.h"

#include <memory>
#include <vector>

namespace launcher {

class PanelWindow;

enum OptionsControl {
    IdcGroupTabs = 1000,
    IdcItemList = 1001,
    IdcAdd = 1002,
    IdcEdit = 1003,
    IdcDelete = 1004,
    IdcUp = 1005,
    IdcDown = 1006,
    IdcCut = 1007,
    IdcCopy = 1008,
    IdcPaste = 1009,
    IdcSelectAll = 1010,
    IdcSelectMultiple = 1011,
    IdcSettings = 1012,
    IdcOptions = 1013,
};

inline constexpr std::size_t kMaxCutRows = 100;
inline constexpr std::size_t kMaxCopyRows = 1001;

// The library's one settings model and the panel window made from it (null when none).
LauncherModel& LibraryModel();
PanelWindow*& LibraryPanel();

class OptionsDialog : public ui::Dialog {
public:
    // `panel` is the opening panel of a modeless dialog, null for the modal one.
    OptionsDialog(LauncherModel& model, PanelWindow* panel, ui::Window* parent = nullptr);
    ~OptionsDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    // The commands of the table, as the buttons run them.
    void ShowGroup(int group);
    void AddItem();
    void EditItem();
    void DeleteItems();
    void MoveUp();
    void MoveDown();
    void Cut();
    void Copy();
    void Paste();
    void SelectAll();
    void SetSelectMultiple(bool on);
    void ImportCurrentGroup();
    void OpenSettings();
    void OpenOptions();

    int Group() const { return group_; }
    const std::vector<LauncherItem>& Rows() const { return rows_; }
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);
    bool ClipboardEmpty() const { return clipRows_.empty(); }
    // Rows the sub-dialogs give back (the item editor), and the import the Settings dialog asks for.
    void SetRow(int row, const LauncherItem& item);
    void RequestImport() { importRequested_ = true; }
    const gdi::ImageList& SmallIcons() const { return icons_; }

private:
    void StoreList();
    void FillList();
    void RebuildIcons();
    void SetTexts();
    void ClearClipboard();
    void Close(bool saved);
    void RunItemEditor(int row);

    LauncherModel& model_;
    PanelWindow* panel_;
    int group_ = 0;
    std::vector<LauncherItem> rows_;
    gdi::ImageList icons_{16, 16};
    int clipGroup_ = -1;
    std::vector<int> clipRows_;
    bool clipCut_ = false;
    bool selectMultiple_ = false;
    bool importRequested_ = false;
};

// Imports the files below `folder` into `rows` (recursively; hidden files skipped), asking before
// the 200th, 400th ... file whether to go on; false when the user stopped it.
bool ImportFolder(const std::wstring& folder, std::vector<LauncherItem>& rows);

// Entry 241's work: the options dialog run modally over `parent`; its result.
int RunModalOptions(ui::Window* parent);
// The panel's: the one modeless instance, made and shown (or brought up when it exists).
void OpenModelessOptions(PanelWindow* panel);
// Closes the modeless instance of `panel` without its close actions (the panel is going).
void CloseModelessOptions(PanelWindow* panel);
OptionsDialog* ModelessOptions();

} // namespace launcher
