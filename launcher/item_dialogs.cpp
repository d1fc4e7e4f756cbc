/*
 * Runs the launcher's modal dialogs for editing an item, choosing its icon and browsing for a file
 * or folder. ItemEditor works on its own copy of the item and opens the others from its buttons:
 * PickFile fills the path and command fields, and IconChooser hands back an icon path and number,
 * taken over only when it ends with IdOk. In FileChooser, Enter reads a folder into entries_,
 * SortBy orders them and Fill lists them, so row i of the list is entries_[i]; the list handlers
 * rely on that match.
 */
#include "launcher/item_dialogs.h"

#include "launcher/item_icons.h"
#include "launcher/launcher_resources.h"
#include "launcher/ui_texts.h"
#include "platform/files/file_find.h"
#include "platform/files/file_ops.h"
#include "platform/shell/file_icons.h"
#include "platform/shell/input_panel.h"
#include "platform/text/format.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_controls.h"

#include <algorithm>
#include <ctime>
#include <cwctype>

namespace launcher {

namespace {

// Cuts the text to kMaxText characters, the limit of the settings model. A control the template
// lacks reads as empty text, so callers need no separate check for it.
std::wstring FieldText(const ui::Dialog& d, int id) {
    ui::Control* c = d.Item(id);
    return c ? c->GetText().substr(0, kMaxText) : std::wstring();
}

void SetField(ui::Dialog& d, int id, const std::wstring& text) {
    if (ui::Control* c = d.Item(id))
        c->SetText(text);
}

// std::stoi stops at the first character that does not fit a number, so "12abc" gives 12. Empty
// text, words and values beyond int throw and become 0, the number of a file's first icon.
int ParseNumber(const std::wstring& s) {
    try {
        return std::stoi(s);
    } catch (...) {
        return 0;
    }
}

std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
    return s;
}

// "\Windows\Fonts" gives "\Windows", and "\Windows" gives "\" because its only backslash is at
// position 0. Text without a backslash also gives "\", so repeated calls end at the root; the loop
// in FileChooser::Enter depends on this to stop.
std::wstring ParentOf(const std::wstring& folder) {
    const std::size_t slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0)
        return L"\\";
    return folder.substr(0, slash);
}

} // namespace

// Looks the controls up by id, so it has to run once they exist; both callers do this in
// OnInitDialog after the base class call.
void RaiseInputPanelOnEdits(ui::Dialog& dialog) {
    for (int id : dialog.ControlIds()) {
        ui::Control* c = dialog.Item(id);
        if (!c || c->Kind() != ui::ControlKind::Edit)
            continue;
        dialog.OnNotify(id, ui::Notify::SetFocus, [] { shell::InputPanel::Show(true); });
        dialog.OnNotify(id, ui::Notify::KillFocus, [] { shell::InputPanel::Show(false); });
    }
}

std::wstring SizeText(std::uint64_t bytes) {
    // Adding 1023 before the whole-number division does the rounding up: 1,025 bytes become 2048 /
    // 1024 = 2. The cast makes the argument match %ld.
    return text::Format(L"%ld KB", static_cast<long>((bytes + 1023) / 1024));
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    // An empty folder counts as the root, and a folder that already ends in a backslash gets no
    // second one.
    if (folder.empty() || folder.back() == L'\\')
        return (folder.empty() ? L"\\" : folder) + name;
    return folder + L"\\" + name;
}

// ---- item editor ------------------------------------------------------------------------------

ItemEditor::ItemEditor(const LauncherItem& item, ui::Window* parent)
    : ui::Dialog(DialogTemplateOf(103), parent), item_(item) {}

bool ItemEditor::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetText(UiText(0, TxFile));
    SetField(*this, 1100, UiText(0, TxName));
    SetField(*this, 1102, UiText(0, TxFilePath));
    SetField(*this, 1105, UiText(0, TxCommandLine));
    SetField(*this, IdcItemChangeIcon, UiText(0, TxChangeIcon));
    SetField(*this, ui::IdCancel, UiText(0, TxCancel));
    SetField(*this, IdcItemName, item_.name);
    SetField(*this, IdcItemPath, item_.fileName);
    SetField(*this, IdcItemCommand, item_.commandLine);
    for (int id : {IdcItemName, IdcItemPath, IdcItemCommand})
        if (auto* edit = ItemAs<ui::Edit>(id))
            edit->SetLimitText(static_cast<int>(kMaxText));
    // The preview uses a copy of the item with the path now in the field, so it shows a newly
    // picked file before OK stores it. The lambda captures only the dialog pointer, and the
    // handlers below keep their own copies of it.
    auto showIcon = [this] {
        LauncherItem probe = item_;
        probe.fileName = FieldText(*this, IdcItemPath);
        if (auto* picture = ItemAs<ui::Picture>(IdcItemIcon))
            picture->SetBitmap(FindItemIcon(probe, 32), kMagenta);
    };
    showIcon();
    RaiseInputPanelOnEdits(*this);
    OnNotify(IdcItemPathBrowse, ui::Notify::Clicked, [this, showIcon] {
        std::wstring path;
        if (!PickFile(this, FieldText(*this, IdcItemPath), path))
            return;
        SetField(*this, IdcItemPath, path);
        // A name the user already entered is kept. Otherwise it is the file name up to its first
        // dot: "\Windows\calc.exe" gives "calc", and "a.b.exe" gives "a". Without a backslash,
        // npos + 1 wraps to 0 and the whole path is taken as the file name.
        if (FieldText(*this, IdcItemName).empty()) {
            std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
            SetField(*this, IdcItemName, name.substr(0, name.find(L'.')));
        }
        showIcon();
    });
    OnNotify(IdcItemCommandBrowse, ui::Notify::Clicked, [this] {
        std::wstring path;
        if (PickFile(this, FieldText(*this, IdcItemCommand), path))
            SetField(*this, IdcItemCommand, path);
    });
    OnNotify(IdcItemChangeIcon, ui::Notify::Clicked, [this, showIcon] {
        // The chooser gets the path in the field, not the one in item_, so that it falls back to
        // the icons of the file being edited. Its result goes straight into item_, while the three
        // texts wait for OnOK.
        IconChooser chooser(item_.iconPath, item_.iconResource, FieldText(*this, IdcItemPath), this);
        if (chooser.DoModal() == ui::IdOk) {
            item_.iconPath = chooser.IconPath();
            item_.iconResource = chooser.Number();
            showIcon();
        }
    });
    return true;
}

void ItemEditor::OnOK() {
    const std::wstring name = FieldText(*this, IdcItemName);
    std::wstring path = FieldText(*this, IdcItemPath);
    // Without a name or a path the dialog stays open and item_ keeps its old texts.
    if (name.empty() || path.empty())
        return;
    // One trailing backslash is dropped, so "\Temp\" is stored as "\Temp". The root keeps its own,
    // as it would otherwise become empty.
    if (path != L"\\" && path.back() == L'\\')
        path.pop_back();
    item_.name = name;
    item_.fileName = path;
    item_.commandLine = FieldText(*this, IdcItemCommand);
    EndDialog(ui::IdOk);
}

// ---- icon chooser -----------------------------------------------------------------------------

IconChooser::IconChooser(const std::wstring& iconPath, int number, const std::wstring& filePath, ui::Window* parent)
    : ui::Dialog(DialogTemplateOf(138), parent), path_(iconPath), number_(number), filePath_(filePath) {}

// With no icon path of its own the chooser looks at the item's file. The choice is made anew on
// each call, so clearing the path field switches back to that file.
std::wstring IconChooser::Source() const {
    return path_.empty() ? filePath_ : path_;
}

bool IconChooser::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetField(*this, 1200, UiText(0, TxIconPath));
    SetField(*this, 1203, UiText(0, TxIconHandle));
    SetField(*this, IdcIconNext, UiText(0, TxNext));
    SetField(*this, IdcIconPrevious, UiText(0, TxPrevious));
    SetField(*this, IdcIconZero, UiText(0, TxZero));
    SetField(*this, IdcIconCheck, UiText(0, TxCheck));
    SetField(*this, ui::IdCancel, UiText(0, TxCancel));
    SetField(*this, IdcIconPath, path_);
    Show();
    RaiseInputPanelOnEdits(*this);
    OnNotify(IdcIconPathBrowse, ui::Notify::Clicked, [this] {
        std::wstring path;
        if (PickFile(this, path_, path)) {
            path_ = path;
            SetField(*this, IdcIconPath, path_);
            Show();
        }
    });
    OnNotify(IdcIconNext, ui::Notify::Clicked, [this] { Next(); });
    OnNotify(IdcIconPrevious, ui::Notify::Clicked, [this] { Previous(); });
    OnNotify(IdcIconZero, ui::Notify::Clicked, [this] {
        // Show loads from path_, not from the field, so a path typed by hand has to be read in
        // first.
        ReadFields();
        number_ = 0;
        Show();
    });
    OnNotify(IdcIconCheck, ui::Notify::Clicked, [this] {
        ReadFields();
        // Show writes the parsed number back, so text that is no number turns into 0 in the field.
        number_ = ParseNumber(FieldText(*this, IdcIconNumber));
        Show();
    });
    return true;
}

void IconChooser::ReadFields() {
    path_ = FieldText(*this, IdcIconPath);
}

// Brings the number field and both pictures in line with path_ and number_, overwriting whatever
// was typed as the number. A bitmap file has no numbered icons, so number_ plays no part in
// loading it.
void IconChooser::Show() {
    SetField(*this, IdcIconNumber, std::to_wstring(number_));
    gdi::Bitmap large, small;
    if (IsBitmapPath(Source())) {
        large = LoadBitmapIcon(Source(), 32);
        small = LoadBitmapIcon(Source(), 16);
    } else {
        large = ExtractIcon(Source(), number_, 32);
        small = ExtractIcon(Source(), number_, 16);
    }
    if (auto* p = ItemAs<ui::Picture>(IdcIconLarge))
        p->SetBitmap(large, kMagenta);
    if (auto* p = ItemAs<ui::Picture>(IdcIconSmall))
        p->SetBitmap(small, kMagenta);
}

// Searches upward from number_, not from the number typed in the field. For a bitmap file there is
// nothing to search and only the display is refreshed.
void IconChooser::Next() {
    ReadFields();
    if (!IsBitmapPath(Source())) {
        const std::vector<int> ids = IconIdsOf(Source());
        // One press looks at no more than 1000 numbers. With icons 100 and 200 and number_ at 100,
        // the search stops at 200; if the next icon lies further off, number_ stays as it was. The
        // message comes only when the search passes 65535, for example from 65000.
        for (int n = number_ + 1, tries = 0; tries < 1000; ++n, ++tries) {
            if (n > 65535) {
                ui::MessageBox(L"No more handle to search!!", ui::MbOk | ui::MbIconInformation);
                break;
            }
            // Binary search needs ascending ids, which IconIdsOf delivers.
            if (std::binary_search(ids.begin(), ids.end(), n)) {
                number_ = n;
                break;
            }
        }
    }
    Show();
}

void IconChooser::Previous() {
    ReadFields();
    if (!IsBitmapPath(Source())) {
        const std::vector<int> ids = IconIdsOf(Source());
        // At 0 the loop does not run and the number stays. From 1500 with no icon in between, the
        // 1000 tries end at 501 and number_ is unchanged.
        for (int n = number_ - 1, tries = 0; n >= 0 && tries < 1000; --n, ++tries) {
            // 0 stands for the file's first icon, so it always answers.
            if (n == 0 || std::binary_search(ids.begin(), ids.end(), n)) {
                number_ = n;
                break;
            }
        }
    }
    Show();
}

void IconChooser::OnOK() {
    ReadFields();
    // A typed number counts even if Check was not pressed, and it is not compared with the icons
    // the file has.
    number_ = ParseNumber(FieldText(*this, IdcIconNumber));
    EndDialog(ui::IdOk);
}

// ---- file and folder choosers -----------------------------------------------------------------

FileChooser::FileChooser(bool folders, const std::wstring& start, ui::Window* parent)
    : ui::Dialog(DialogTemplateOf(folders ? 143 : 104), parent), folders_(folders) {
    // The start may be a file, as when the editor passes its path field: "\Windows\calc.exe" is no
    // folder, so browsing starts in "\Windows". If the parent does not exist either, it starts at
    // the root.
    std::wstring folder = start.empty() ? L"\\" : start;
    if (!files::FolderExists(folder))
        folder = ParentOf(folder);
    if (!files::FolderExists(folder))
        folder = L"\\";
    folder_ = folder;
}

bool FileChooser::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetText(folders_ ? L"Select folder" : UiText(0, TxSelectFile));
    SetField(*this, ui::IdCancel, UiText(0, TxCancel));
    if (auto* list = ItemAs<ui::ListView>(IdcChooserList)) {
        list->SetFullRowSelect();
        list->InsertColumn(0, L"Name", 190);
        list->InsertColumn(1, L"Type", 110);
        list->InsertColumn(2, L"Size", 70, ui::ColumnAlign::Right);
        list->InsertColumn(3, L"Date", 160);
        list->SetSmallImageList(&icons_);
    }
    OnNotify(IdcChooserUp, ui::Notify::Clicked, [this] { Up(); });
    OnNotifyInfo(IdcChooserList, ui::Notify::ColumnClick, [this](const ui::NotifyInfo& info) { SortBy(info.column); });
    OnNotifyInfo(IdcChooserList, ui::Notify::ItemActivate, [this](const ui::NotifyInfo& info) {
        // Activating a row opens it only if it is a folder; choosing a file goes through OnOK.
        if (info.row >= 0 && info.row < static_cast<int>(entries_.size()) && entries_[info.row].folder)
            Enter(JoinPath(folder_, entries_[info.row].name));
    });
    OnNotify(IdcChooserPath, ui::Notify::SelChange, [this] {
        if (auto* combo = ItemAs<ui::ComboBox>(IdcChooserPath))
            if (combo->GetCurSel() >= 0)
                Enter(combo->GetLBText(combo->GetCurSel()));
    });
    Enter(folder_);
    return true;
}

void FileChooser::Enter(const std::wstring& folder) {
    // The argument is copied before anything is cleared, and only folder_ is used from here on.
    // The path may come from the combo box that is refilled below.
    folder_ = folder.empty() ? L"\\" : folder;
    entries_.clear();
    for (const files::FindData& d : files::ListFiles(JoinPath(folder_, L"*.*"))) {
        Entry e;
        e.name = d.name;
        e.folder = (d.attributes & files::kAttributeDirectory) != 0;
        if (folders_ && !e.folder)
            continue;
        e.size = d.size;
        std::int64_t seconds = 0, nanoseconds = 0;
        files::FromFileTime(d.lastWriteTime, seconds, nanoseconds);
        e.time = seconds;
        entries_.push_back(std::move(e));
    }
    // No column has the number -1, so SortBy(0) sees a new column and sorts ascending. If the old
    // value stayed at 0, entering another folder would flip the name order.
    sortColumn_ = -1;
    SortBy(0);
    if (auto* combo = ItemAs<ui::ComboBox>(IdcChooserPath)) {
        // The folders of the current path, from the root down.
        combo->ResetContent();
        std::vector<std::wstring> chain;
        // For "\Windows\Fonts" the chain is that path, "\Windows" and "\". It is added in reverse,
        // which makes the last entry the current folder, and that one is selected.
        for (std::wstring f = folder_; ; f = ParentOf(f)) {
            chain.push_back(f);
            if (f == L"\\")
                break;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            combo->AddString(*it);
        combo->SetCurSel(combo->GetCount() - 1);
    }
}

void FileChooser::Up() {
    Enter(ParentOf(folder_));
}

// Choosing the same column again reverses the order; another column starts ascending. Folders are
// not kept apart from files.
void FileChooser::SortBy(int column) {
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    auto key = [this](const Entry& a, const Entry& b) {
        switch (sortColumn_) {
        case 1: {
            const std::wstring ta = shell::FileTypeName(JoinPath(folder_, a.name));
            const std::wstring tb = shell::FileTypeName(JoinPath(folder_, b.name));
            if (ta != tb)
                return ta < tb;
            break;
        }
        case 2:
            if (a.size != b.size)
                return a.size < b.size;
            break;
        case 3:
            if (a.time != b.time)
                return a.time < b.time;
            break;
        default:
            break;
        }
        // Equal types, sizes or times are ordered by name without regard to case.
        return Lower(a.name) < Lower(b.name);
    };
    std::stable_sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
        // Descending order swaps the arguments instead of negating the result. Negation would call
        // equal entries less than each other, which std::stable_sort does not allow.
        return ascending_ ? key(a, b) : key(b, a);
    });
    Fill();
}

void FileChooser::Fill() {
    auto* list = ItemAs<ui::ListView>(IdcChooserList);
    if (!list)
        return;
    // A fresh image list keeps icons of earlier fills from piling up. The list view is given its
    // address again once all images are in.
    icons_ = gdi::ImageList(16, 16);
    list->DeleteAllItems();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const std::wstring path = JoinPath(folder_, e.name);
        const int image = icons_.AddMasked(shell::ShellFileIcon(path, 16), kMagenta);
        const int row = list->InsertItem(static_cast<int>(i), e.name, image);
        list->SetItemText(row, 1, shell::FileTypeName(path));
        list->SetItemText(row, 2, e.folder ? L"" : SizeText(e.size));
        std::time_t t = static_cast<std::time_t>(e.time);
        std::tm local{};
        localtime_r(&t, &local);
        char date[32], time[32];
        std::strftime(date, sizeof date, "%x", &local);
        std::strftime(time, sizeof time, "%X", &local);
        // The date and time are narrow strings from strftime, hence %hs in the wide format.
        list->SetItemText(row, 3, text::Format(L"%hs %hs", date, time));
    }
    list->SetSmallImageList(&icons_);
}

void FileChooser::OnOK() {
    auto* list = ItemAs<ui::ListView>(IdcChooserList);
    const int row = list ? list->GetNextSelected(-1) : -1;
    const Entry* chosen = row >= 0 && row < static_cast<int>(entries_.size()) ? &entries_[row] : nullptr;
    if (folders_) {
        // With no row selected, the folder being shown is itself the choice.
        chosen_ = chosen ? JoinPath(folder_, chosen->name) : folder_;
        EndDialog(ui::IdOk);
        return;
    }
    if (!chosen)
        return;
    if (chosen->folder) {
        // OK on a folder opens it and leaves the dialog up. Enter clears entries_, so chosen must
        // not be used after this call.
        Enter(JoinPath(folder_, chosen->name));
        return;
    }
    chosen_ = JoinPath(folder_, chosen->name);
    EndDialog(ui::IdOk);
}

// On cancel, path keeps its old value, so callers can pass a variable that already holds
// something.
int PickFile(ui::Window* owner, const std::wstring& start, std::wstring& path) {
    FileChooser chooser(false, start, owner);
    if (chooser.DoModal() != ui::IdOk || chooser.Chosen().empty())
        return 0;
    path = chooser.Chosen().substr(0, kMaxText);
    return 1;
}

// Here path is both the starting folder and the result.
int PickFolder(ui::Window* owner, std::wstring& path) {
    FileChooser chooser(true, path, owner);
    if (chooser.DoModal() != ui::IdOk)
        return 0;
    path = chooser.Chosen().substr(0, kMaxText);
    return 1;
}

} // namespace launcher
