/*
 * Edits the launcher's groups through a working copy: the rows shown belong to one group, and
 * StoreList writes them back to the model before a group switch, a cut, copy or paste, and OK.
 * Commands that change the rows refill the list control from that copy, so row number, vector
 * index and icon index stay the same number. The clipboard holds row numbers and their group, not
 * items, so commands that shift rows empty it. The free functions at the end run the dialog
 * modally or keep the one modeless instance, whose deletion is posted to its panel.
 */
#include "launcher/options_dialog.h"

#include "launcher/item_dialogs.h"
#include "launcher/item_icons.h"
#include "launcher/launcher_resources.h"
#include "launcher/panel_window.h"
#include "launcher/settings_sheets.h"
#include "launcher/ui_texts.h"
#include "platform/files/file_find.h"
#include "platform/shell/input_panel.h"
#include "platform/shell/setting_change.h"
#include "platform/ui/buttons.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/month_calendar.h"

#include <algorithm>

namespace launcher {

namespace {

// Owns the modeless dialog. It can still hold a dialog whose window is already gone, until the
// reset posted by Close runs, so callers test IsCreated as well as the pointer.
std::unique_ptr<OptionsDialog>& ModelessSlot() {
    static std::unique_ptr<OptionsDialog> dialog;
    return dialog;
}

const wchar_t* Text(const LauncherModel& model, int number) {
    return UiText(model.settings.language, number);
}

// Falls back to group 0 when no group is enabled, so the result can be used as an index without a
// check.
int FirstEnabledGroup(const LauncherModel& model) {
    for (int g = 0; g < kGroupCount; ++g)
        if (model.groups[g].groupCheck)
            return g;
    return 0;
}

// Walks the folder tree depth first. The counter is shared by reference through the recursion, so
// the question counts files over the whole import, not per folder. A false return unwinds every
// level at once, and rows appended before it stay in the vector.
bool ImportInto(const std::wstring& folder, std::vector<LauncherItem>& rows, int& added) {
    for (const files::FindData& entry : files::ListFiles(JoinPath(folder, L"*.*"))) {
        const std::wstring path = JoinPath(folder, entry.name);
        if (entry.attributes & files::kAttributeDirectory) {
            if (!ImportInto(path, rows, added))
                return false;
            continue;
        }
        // Tested after the directory branch, so it skips hidden files only; a hidden folder is
        // still descended into.
        if (entry.attributes & files::kAttributeHidden)
            continue;
        // Before the 200th, 400th ... file of this import.
        if (added % 200 == 199 &&
            ui::MessageBox(UiText(0, TxTooManyQuestion), ui::MbYesNo | ui::MbIconError, UiText(0, TxTooManyTitle)) !=
                ui::IdYes)
            return false;
        LauncherItem item;
        // Cuts at the first dot, not the last: "notes.old.txt" becomes "notes". Without a dot,
        // find gives npos and the whole name is kept. The second substr limits the length to
        // kMaxText.
        item.name = entry.name.substr(0, entry.name.find(L'.')).substr(0, kMaxText);
        item.fileName = path.substr(0, kMaxText);
        rows.push_back(std::move(item));
        ++added;
    }
    return true;
}

} // namespace

LauncherModel& LibraryModel() {
    static LauncherModel model;
    return model;
}

PanelWindow*& LibraryPanel() {
    static PanelWindow* panel = nullptr;
    return panel;
}

bool ImportFolder(const std::wstring& folder, std::vector<LauncherItem>& rows) {
    int added = 0;
    return ImportInto(folder, rows, added);
}

OptionsDialog::OptionsDialog(LauncherModel& model, PanelWindow* panel, ui::Window* parent)
    : ui::Dialog(DialogTemplateOf(500), parent), model_(model), panel_(panel) {}

OptionsDialog::~OptionsDialog() = default;

// The settings are loaded first because the starting group, the column titles, the tab names and
// the rows are all read from the model. The group must be set before SetTexts, which selects its
// tab.
bool OptionsDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    LoadLauncherSettings(model_);
    group_ = panel_ ? panel_->Panel().Current() : FirstEnabledGroup(model_);
    if (auto* list = ItemAs<ui::ListView>(IdcItemList)) {
        list->SetFullRowSelect();
        const int columns[] = {TxName, TxFilePath, TxCommandLine, TxIconPath, TxIconHandle};
        const int widths[] = {120, 180, 120, 120, 80};
        for (int c = 0; c < 5; ++c)
            list->InsertColumn(c, Text(model_, columns[c]), widths[c]);
    }
    SetTexts();
    // A copy, not a reference: edits stay in the dialog's rows until StoreList puts them into the
    // model.
    rows_ = model_.groups[group_].items;
    FillList();
    OnNotify(IdcGroupTabs, ui::Notify::SelChange, [this] {
        if (auto* tabs = ItemAs<ui::TabControl>(IdcGroupTabs))
            ShowGroup(tabs->GetCurSel());
    });
    OnNotify(IdcAdd, ui::Notify::Clicked, [this] { AddItem(); });
    OnNotify(IdcEdit, ui::Notify::Clicked, [this] { EditItem(); });
    OnNotify(IdcDelete, ui::Notify::Clicked, [this] { DeleteItems(); });
    OnNotify(IdcUp, ui::Notify::Clicked, [this] { MoveUp(); });
    OnNotify(IdcDown, ui::Notify::Clicked, [this] { MoveDown(); });
    OnNotify(IdcCut, ui::Notify::Clicked, [this] { Cut(); });
    OnNotify(IdcCopy, ui::Notify::Clicked, [this] { Copy(); });
    OnNotify(IdcPaste, ui::Notify::Clicked, [this] { Paste(); });
    OnNotify(IdcSelectAll, ui::Notify::Clicked, [this] { SelectAll(); });
    OnNotify(IdcSelectMultiple, ui::Notify::Clicked, [this] {
        if (auto* box = ItemAs<ui::CheckBox>(IdcSelectMultiple))
            SetSelectMultiple(box->GetCheck() == 1);
    });
    OnNotify(IdcSettings, ui::Notify::Clicked, [this] { OpenSettings(); });
    OnNotify(IdcOptions, ui::Notify::Clicked, [this] { OpenOptions(); });
    shell::InputPanel::Show(false);
    return true;
}

// Runs at start and again after the options sheet, which may have changed the texts' language.
// Controls that are not found are skipped.
void OptionsDialog::SetTexts() {
    SetText(Text(model_, TxOptions));
    const std::pair<int, int> buttons[] = {
        {IdcAdd, TxAdd},         {IdcEdit, TxEdit},         {IdcDelete, TxDeleteButton}, {IdcUp, TxUp},
        {IdcDown, TxDown},       {IdcCut, TxCut},           {IdcCopy, TxCopy},           {IdcPaste, TxPaste},
        {IdcSelectAll, TxSelectAll}, {IdcSelectMultiple, TxSelectMultiple}, {IdcSettings, TxSettings},
        {IdcOptions, TxOptions}, {ui::IdCancel, TxCancel}};
    for (auto [id, text] : buttons)
        if (ui::Control* c = Item(id))
            c->SetText(Text(model_, text));
    if (auto* tabs = ItemAs<ui::TabControl>(IdcGroupTabs)) {
        // The tabs are rebuilt from nothing, so a second call does not add them twice; the current
        // group's tab then has to be selected again.
        tabs->DeleteAllItems();
        for (int g = 0; g < kGroupCount; ++g)
            tabs->InsertItem(g, model_.groups[g].groupName);
        tabs->SetCurSel(group_);
    }
}

// Makes the model's group equal to the working rows and numbers its items 0, 1, 2 and so on by
// position. Only the model's copies get the new index; the working rows keep their old values,
// which the next store overwrites in the model again.
void OptionsDialog::StoreList() {
    std::vector<LauncherItem>& items = model_.groups[group_].items;
    items = rows_;
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].index = static_cast<std::int32_t>(i);
}

// Adds one image per row in row order, so that image i belongs to row i. FillList relies on this
// when it passes the row number as the image number.
void OptionsDialog::RebuildIcons() {
    icons_ = gdi::ImageList(16, 16);
    for (const LauncherItem& item : rows_)
        icons_.AddMasked(FindItemIcon(item, 16), kMagenta);
    if (auto* list = ItemAs<ui::ListView>(IdcItemList))
        list->SetSmallImageList(&icons_);
}

// Recreates all list lines from the working rows. Callers that want a selection afterwards set it
// again with SelectRows, by the new row numbers.
void OptionsDialog::FillList() {
    auto* list = ItemAs<ui::ListView>(IdcItemList);
    RebuildIcons();
    if (!list)
        return;
    list->DeleteAllItems();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const LauncherItem& item = rows_[i];
        const int row = list->InsertItem(static_cast<int>(i), item.name, static_cast<int>(i));
        list->SetItemText(row, 1, item.fileName);
        list->SetItemText(row, 2, item.commandLine);
        list->SetItemText(row, 3, item.iconPath);
        list->SetItemText(row, 4, std::to_wstring(item.iconResource));
    }
}

std::vector<int> OptionsDialog::SelectedRows() const {
    std::vector<int> rows;
    // Each search starts after the row just found, with -1 meaning before the first. The result is
    // therefore ascending, which DeleteItems and the move commands depend on.
    if (auto* list = ItemAs<ui::ListView>(IdcItemList))
        for (int r = list->GetNextSelected(-1); r >= 0; r = list->GetNextSelected(r))
            rows.push_back(r);
    return rows;
}

// Replaces the whole selection: rows that are not in the argument are deselected. An empty
// argument clears the selection and leaves the focus where it was.
void OptionsDialog::SelectRows(const std::vector<int>& rows) {
    if (auto* list = ItemAs<ui::ListView>(IdcItemList)) {
        for (int r = 0; r < list->GetItemCount(); ++r)
            list->SetSelected(r, std::find(rows.begin(), rows.end(), r) != rows.end());
        if (!rows.empty())
            list->SetFocusedRow(rows.front());
    }
}

// A row outside the current range, such as the -1 that AddItem uses, appends the item instead of
// replacing one.
void OptionsDialog::SetRow(int row, const LauncherItem& item) {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        rows_.push_back(item);
    else
        rows_[row] = item;
}

void OptionsDialog::ClearClipboard() {
    clipRows_.clear();
    clipGroup_ = -1;
    clipCut_ = false;
}

// The store must come before the group number changes; otherwise the old group's rows would be
// written over the new group's items. Numbers outside the groups are ignored, which also covers a
// tab control that reports no selection as -1.
void OptionsDialog::ShowGroup(int group) {
    if (group < 0 || group >= kGroupCount)
        return;
    StoreList();
    group_ = group;
    rows_ = model_.groups[group].items;
    FillList();
    if (auto* tabs = ItemAs<ui::TabControl>(IdcGroupTabs))
        tabs->SetCurSel(group);
}

// Edits the given row, or a new default item when the row is negative. The editor works on a copy,
// so leaving it without OK changes no row.
void OptionsDialog::RunItemEditor(int row) {
    const LauncherItem start = row >= 0 ? rows_[row] : LauncherItem();
    ItemEditor editor(start, this);
    if (editor.DoModal() == ui::IdOk) {
        SetRow(row, editor.Item());
        FillList();
        // A new item was appended, so it is the last row: with four rows before, it is selected as
        // row 4.
        SelectRows({row >= 0 ? row : static_cast<int>(rows_.size()) - 1});
    }
    RebuildIcons();
    // The clipboard is emptied whether or not the editor was confirmed.
    ClearClipboard();
}

void OptionsDialog::AddItem() {
    RunItemEditor(-1);
}

void OptionsDialog::EditItem() {
    auto* list = ItemAs<ui::ListView>(IdcItemList);
    if (!list)
        return;
    // The focused row wins if it is also selected; otherwise the first selected row is edited.
    // With nothing selected the command does nothing.
    int row = list->GetFocusedRow();
    if (row < 0 || !list->IsSelected(row))
        row = list->GetNextSelected(-1);
    if (row >= 0 && row < static_cast<int>(rows_.size()))
        RunItemEditor(row);
}

void OptionsDialog::DeleteItems() {
    const std::vector<int> selected = SelectedRows();
    if (!selected.empty() &&
        ui::MessageBox(Text(model_, TxDeleteQuestion), ui::MbYesNo | ui::MbIconQuestion, Text(model_, TxDelete)) ==
            ui::IdYes) {
        // Erases from the highest row down so that the remaining numbers stay valid. For rows 1
        // and 3, erasing 3 first leaves row 1 in place; the other way round, the old row 3 would
        // have become row 2.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            rows_.erase(rows_.begin() + *it);
        FillList();
    }
    ClearClipboard();
}

// Moves only the first selected row, even when several are selected, and leaves just that row
// selected. On the top row nothing moves, but the clipboard is still emptied.
void OptionsDialog::MoveUp() {
    const std::vector<int> selected = SelectedRows();
    if (!selected.empty() && selected.front() > 0) {
        const int r = selected.front();
        std::swap(rows_[r], rows_[r - 1]);
        FillList();
        SelectRows({r - 1});
        // The list pointer needs no test here: a selection that is not empty means SelectedRows
        // found the control.
        ItemAs<ui::ListView>(IdcItemList)->EnsureVisible(r - 1);
    }
    ClearClipboard();
}

// The mirror of MoveUp, also for the first selected row only; the last row stays where it is.
void OptionsDialog::MoveDown() {
    const std::vector<int> selected = SelectedRows();
    if (!selected.empty() && selected.front() + 1 < static_cast<int>(rows_.size())) {
        const int r = selected.front();
        std::swap(rows_[r], rows_[r + 1]);
        FillList();
        SelectRows({r + 1});
        ItemAs<ui::ListView>(IdcItemList)->EnsureVisible(r + 1);
    }
    ClearClipboard();
}

// Only notes which rows to move; they stay in the list until Paste removes them from their group.
// With nothing selected, the earlier clipboard is kept.
void OptionsDialog::Cut() {
    std::vector<int> selected = SelectedRows();
    if (selected.empty())
        return;
    // Paste reads the items from the model by row number, so the model must match the rows on
    // screen at this moment.
    StoreList();
    // Rows beyond the limit are dropped from the end: of 150 selected rows, the first 100 are cut.
    selected.resize(std::min(selected.size(), kMaxCutRows));
    clipGroup_ = group_;
    clipRows_ = selected;
    clipCut_ = true;
}

void OptionsDialog::Copy() {
    std::vector<int> selected = SelectedRows();
    if (selected.empty())
        return;
    StoreList();
    selected.resize(std::min(selected.size(), kMaxCopyRows));
    clipGroup_ = group_;
    clipRows_ = selected;
    clipCut_ = false;
}

// Appends the noted rows to the current group. Pasting a cut into its own group does nothing and
// keeps the clipboard, while a copy may be pasted into its own group and duplicates the rows.
// Either kind can be pasted once, because the clipboard is emptied afterwards.
void OptionsDialog::Paste() {
    if (clipRows_.empty() || (clipCut_ && clipGroup_ == group_))
        return;
    StoreList();
    // Taken after the store, so that a copy within one group sees the current rows, and by value,
    // because the model's vector is written again below.
    const std::vector<LauncherItem> source = model_.groups[clipGroup_].items;
    for (int r : clipRows_)
        if (r >= 0 && r < static_cast<int>(source.size()))
            rows_.push_back(source[r]);
    StoreList();
    if (clipCut_) {
        // The cut came from another group, so this vector is not the one the working rows belong
        // to. It is erased from the back to keep the lower numbers valid, then renumbered, since
        // StoreList renumbers only the current group.
        std::vector<LauncherItem>& from = model_.groups[clipGroup_].items;
        std::vector<int> rows = clipRows_;
        std::sort(rows.begin(), rows.end());
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (*it < static_cast<int>(from.size()))
                from.erase(from.begin() + *it);
        for (std::size_t i = 0; i < from.size(); ++i)
            from[i].index = static_cast<std::int32_t>(i);
    }
    ClearClipboard();
    FillList();
}

void OptionsDialog::SelectAll() {
    if (auto* list = ItemAs<ui::ListView>(IdcItemList))
        for (int r = 0; r < list->GetItemCount(); ++r)
            list->SetSelected(r, true);
}

// Sets the check box as well as the flag, so that a call from code and a click on the box leave
// both in agreement.
void OptionsDialog::SetSelectMultiple(bool on) {
    selectMultiple_ = on;
    if (auto* box = ItemAs<ui::CheckBox>(IdcSelectMultiple))
        box->SetCheck(on ? 1 : 0);
}

bool OptionsDialog::PreTranslateInput(const ui::InputEvent& event) {
    // "Select multiple": each tap on a row adds it to the selection (or takes it out), handled here
    // rather than by holding a synthetic Ctrl key down, which other windows would see too.
    auto* list = ItemAs<ui::ListView>(IdcItemList);
    if (selectMultiple_ && list && event.target == list && event.kind == ui::InputEvent::StylusDown) {
        const int row = list->HitTest(event.point);
        if (row >= 0) {
            list->SetSelected(row, !list->IsSelected(row));
            list->SetFocusedRow(row);
        }
        // The tap is consumed even when it hits no row, so the default handling does not get to
        // change the collected selection.
        return true;
    }
    return ui::Dialog::PreTranslateInput(event);
}

void OptionsDialog::ImportCurrentGroup() {
    if (ui::MessageBox(Text(model_, TxImportQuestion), ui::MbYesNo | ui::MbIconQuestion, Text(model_, TxImport)) !=
        ui::IdYes)
        return;
    // Files are added behind the existing rows, and only in the working copy. The result is not
    // needed: after a stop, the rows gathered so far are kept and shown.
    ImportFolder(model_.groups[group_].importPath, rows_);
    FillList();
}

// An import can be requested through RequestImport or by the sheet itself. It runs only after the
// sheet has closed, so it uses the group's import path as the sheet left it, and the flag is
// cleared first so an old request cannot trigger it.
void OptionsDialog::OpenSettings() {
    importRequested_ = false;
    GroupSettingsSheet sheet(model_, group_, this);
    sheet.DoModal();
    if (importRequested_ || sheet.ImportRequested()) {
        importRequested_ = false;
        ImportCurrentGroup();
    }
}

void OptionsDialog::OpenOptions() {
    OptionsSheet sheet(model_, this);
    sheet.DoModal();
    SetTexts();
}

// The store must precede the save, since the current group's latest edits exist only in the
// working rows; other groups were stored when the user left them.
void OptionsDialog::OnOK() {
    StoreList();
    SaveLauncherSettings(model_, this);
    Close(true);
}

void OptionsDialog::OnCancel() {
    Close(false);
}

// Shared end of OK and Cancel; the argument only selects the dialog result. With a panel the
// window is destroyed here too, while a modal dialog only ends its loop and is deleted by its
// caller.
void OptionsDialog::Close(bool saved) {
    rows_.clear();
    icons_ = gdi::ImageList(16, 16);
    shell::BroadcastSettingChange(shell::kHomeScreenReload);
    if (panel_) {
        panel_->OptionsClosed();
        EndDialog(saved ? ui::IdOk : ui::IdCancel);
        DestroyWindow();
        PanelWindow* panel = panel_;
        // Resetting the slot here would delete this object while its own method is still running,
        // so the reset is posted to the panel.
        panel->Post([] { ModelessSlot().reset(); });
        return;
    }
    EndDialog(saved ? ui::IdOk : ui::IdCancel);
}

// The null panel makes the dialog start on the first enabled group and makes Close take its modal
// path.
int RunModalOptions(ui::Window* parent) {
    OptionsDialog dialog(LibraryModel(), nullptr, parent);
    return dialog.DoModal();
}

void OpenModelessOptions(PanelWindow* panel) {
    auto& slot = ModelessSlot();
    if (slot && slot->IsCreated()) {
        slot->SetForeground();
        return;
    }
    // Replaces a closed dialog that may still sit in the slot waiting for its posted reset.
    slot = std::make_unique<OptionsDialog>(LibraryModel(), panel);
    slot->CreateModeless(nullptr);
    slot->Show();
}

void CloseModelessOptions(PanelWindow*) {
    // One panel per library: its modeless dialog is the one there is.
    ModelessSlot().reset();
}

// Gives null also for a dialog that has closed but is not deleted yet.
OptionsDialog* ModelessOptions() {
    auto& slot = ModelessSlot();
    return slot && slot->IsCreated() ? slot.get() : nullptr;
}

} // namespace launcher
