/*
 * Collects a location, folder, name and type from the controls and turns them into a path through
 * the functions of save_dialog_rules. The folder list depends on the selected location, so
 * FillFolders has to run after each change of location. OnOK checks the name, builds the path and
 * stores the results before it closes the dialog; until then GetPathName is empty. The second
 * dialog makes a folder and hands its name back through GetName.
 */
#include "app/forms/save_dialog.h"

#include "app/forms/keyboard_tap.h"
#include "app/forms/save_dialog_resources.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace {

void ShowDisallowed() {
    ui::MessageBox(ui::LoadString(IDS_SAVE_DISALLOWED) + kDisallowedNameCharacters);
}

} // namespace

CSaveDialog::CSaveDialog(const std::wstring& caption, const std::wstring& typeList, const std::wstring& initialFolder,
                         ui::Window* parent)
    : ui::Dialog(IDD_SAVE, parent), types_(ParseSaveTypes(typeList)), caption_(caption), initialFolder_(initialFolder),
      mainMemory_(ui::LoadString(IDS_SAVE_MAIN_MEMORY)), noFolder_(ui::LoadString(IDS_SAVE_NO_FOLDER)),
      documents_(L"\\My Documents") {
    // The handlers call virtual methods when the notification arrives, so a derived dialog's
    // overrides are reached although they are connected in this constructor.
    OnNotify(IDC_SAVE_LOCATION, ui::Notify::SelChange, [this] { OnLocationChanged(); });
    OnNotify(IDC_SAVE_FOLDER, ui::Notify::SelChange, [this] { OnFolderChanged(); });
    OnCommand(IDC_SAVE_CREATE_FOLDER, [this] { OnCreateFolder(); });
}

std::wstring CSaveDialog::LocationPath() {
    const int index = location_.GetCurSel();
    // Without a selection the location counts as main memory.
    return SaveLocationPath(index >= 0 ? location_.GetLBText(index) : mainMemory_, mainMemory_, documents_);
}

std::wstring CSaveDialog::ChosenFolder() {
    const int index = folder_.GetCurSel();
    // Entry 0 is the "no folder" text that FillFolders puts first, so it gives an empty name just
    // as no selection does.
    return index > 0 ? folder_.GetLBText(index) : std::wstring();
}

void CSaveDialog::FillFolders() {
    folder_.ResetContent();
    folder_.AddString(noFolder_);
    for (const std::wstring& name : SaveFolders(LocationPath()))
        folder_.AddString(name);
    folder_.SetCurSel(0);
}

void CSaveDialog::OnLocationChanged() {
    FillFolders();
}

bool CSaveDialog::OnInitDialog() {
    // The combo boxes must be attached before they are filled or read below.
    Attach(IDC_SAVE_LOCATION, location_);
    Attach(IDC_SAVE_FOLDER, folder_);
    Attach(IDC_SAVE_TYPE, type_);
    const std::vector<std::wstring> locations = SaveLocations(mainMemory_);
    for (const std::wstring& location : locations)
        location_.AddString(location);
    // The location is selected before FillFolders, which reads it to know where to search.
    location_.SetCurSel(DefaultSaveLocation(locations, mainMemory_));
    FillFolders();
    for (const SaveType& type : types_)
        type_.AddString(type.name);
    type_.SetCurSel(0);
    if (!initialFolder_.empty()) {
        const SaveStart start = SplitSaveStart(initialFolder_, mainMemory_, documents_);
        const int found = location_.FindStringExact(-1, start.location);
        if (found >= 0)
            location_.SetCurSel(found);
        // The folder list still belongs to the default location here and has to be rebuilt before
        // the initial folder can be looked up. A location or folder that is not found leaves the
        // default selection.
        FillFolders();
        if (!start.folder.empty()) {
            const int folder = folder_.FindStringExact(-1, start.folder);
            if (folder >= 0)
                folder_.SetCurSel(folder);
        }
    }
    SetSoftKeys(IDM_SAVE_KEYS);
    if (!caption_.empty())
        SetText(caption_);
    return ui::Dialog::OnInitDialog();
}

std::wstring CSaveDialog::BuildPathName() {
    const int type = type_.GetCurSel();
    // With no type selected, or an index outside the list, the path gets no extension.
    const std::wstring extension = type >= 0 && static_cast<std::size_t>(type) < types_.size()
                                       ? types_[static_cast<std::size_t>(type)].extension
                                       : std::wstring();
    const ui::Control* name = Item(IDC_SAVE_NAME);
    return SavePathName(LocationPath(), ChosenFolder(), name != nullptr ? name->GetText() : std::wstring(), extension);
}

void CSaveDialog::OnOK() {
    const ui::Control* name = Item(IDC_SAVE_NAME);
    if (name == nullptr || !IsValidSaveName(name->GetText())) {
        ShowDisallowed();
        return;
    }
    const std::wstring path = BuildPathName();
    // Opening for reading serves as the test for an existing file. The handle is closed before the
    // question, so the file is not held open while the user decides or after the dialog ends.
    if (files::UniqueFile existing{files::OpenFile(path, "r")}) {
        existing.reset();
        if (ui::MessageBox(ui::LoadString(IDS_SAVE_REPLACE), ui::MbYesNo) != ui::IdYes)
            return;
    }
    // The results are stored only after the checks and the question; answering No keeps the dialog
    // open and leaves them unchanged.
    path_ = path;
    typeIndex_ = type_.GetCurSel() < 0 ? 0 : type_.GetCurSel();
    EndDialog(ui::IdOk);
}

bool CSaveDialog::PreTranslateInput(const ui::InputEvent& event) {
    auto* name = ItemAs<ui::Edit>(IDC_SAVE_NAME);
    // Any nonzero answer means the keyboard handled this tap: the focus returns to the name and
    // the event goes no further.
    if (name != nullptr && OpenKeyboardOnTap(event, *name, keyboardOpen_) != 0) {
        name->SetFocus();
        return true;
    }
    return ui::Dialog::PreTranslateInput(event);
}

CCreateFolderDlg::CCreateFolderDlg(const std::wstring& defaultName, const std::wstring& parentPath, ui::Window* parent)
    : ui::Dialog(IDD_CREATE_FOLDER, parent), parentPath_(parentPath), name_(defaultName) {}

bool CCreateFolderDlg::OnInitDialog() {
    const bool result = ui::Dialog::OnInitDialog();
    auto* edit = ItemAs<ui::Edit>(IDC_CREATE_FOLDER_NAME);
    if (edit == nullptr)
        return result;
    // The default name is written after the base initialisation and before the posted tap, so the
    // keyboard opens on a filled field.
    edit->SetText(name_);
    // A tap on the name, posted so that the keyboard opens once the dialog shows.
    Post([this, edit] {
        ui::InputEvent tap;
        tap.kind = ui::InputEvent::StylusDown;
        tap.target = edit;
        PreTranslateInput(tap);
    });
    return result;
}

bool CCreateFolderDlg::PreTranslateInput(const ui::InputEvent& event) {
    auto* edit = ItemAs<ui::Edit>(IDC_CREATE_FOLDER_NAME);
    // Zero means the event did not open the keyboard and takes the normal route; another value is
    // the button to press.
    const int result = edit != nullptr ? OpenKeyboardOnTap(event, *edit, keyboardOpen_) : 0;
    if (result == 0)
        return ui::Dialog::PreTranslateInput(event);
    // The keyboard's answer is the dialog's own: OK makes the folder, Cancel leaves.
    Post([this, result] { PressButton(result); });
    return true;
}

void CCreateFolderDlg::OnOK() {
    const ui::Control* edit = Item(IDC_CREATE_FOLDER_NAME);
    // The name is kept in the member because the caller reads it with GetName to select the
    // folder.
    name_ = edit != nullptr ? edit->GetText() : std::wstring();
    if (!IsValidSaveName(name_)) {
        ShowDisallowed();
        return;
    }
    const std::wstring path = parentPath_ + name_;
    if (files::FolderExists(path)) {
        // OK accepts the folder already there; Cancel returns to this dialog so another name can
        // be typed.
        if (ui::MessageBox(ui::LoadString(IDS_FOLDER_EXISTS), ui::MbOkCancel) == ui::IdOk)
            EndDialog(ui::IdOk);
        return;
    }
    // If the folder cannot be made the dialog stays open, so IdOk is never reported for a folder
    // that does not exist.
    if (files::CreateFolder(path))
        EndDialog(ui::IdOk);
}
