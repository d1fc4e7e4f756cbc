/*
 * Adds folder creation to the save dialog and keeps its button in step with the folder selection.
 * Each path that changes the selection in code ends in OnFolderChanged.
 */
#include "app/forms/save_job_dialog.h"

#include "app/forms/save_dialog_resources.h"
#include "platform/ui/types.h"

bool CSaveJobDialog::OnInitDialog() {
    const bool result = CSaveDialog::OnInitDialog();
    if (ui::Control* button = Item(IDC_SAVE_CREATE_FOLDER))
        button->Show(true);
    OnFolderChanged();
    return result;
}

void CSaveJobDialog::OnLocationChanged() {
    CSaveDialog::OnLocationChanged();
    OnFolderChanged();
}

void CSaveJobDialog::OnFolderChanged() {
    if (ui::Control* button = Item(IDC_SAVE_CREATE_FOLDER))
        button->Enable(folder_.GetCurSel() <= 0);
}

void CSaveJobDialog::OnCreateFolder() {
    // Repeats the button's condition, so the command does nothing while a folder is chosen.
    if (folder_.GetCurSel() > 0)
        return;
    const ui::Control* name = Item(IDC_SAVE_NAME);
    CCreateFolderDlg create(name != nullptr ? name->GetText() : std::wstring(), LocationPath(), this);
    if (create.DoModal() != ui::IdOk)
        return;
    // The refill selects "no folder", so the new folder is then looked up by name and selected.
    FillFolders();
    const int made = folder_.FindStringExact(-1, create.GetName());
    if (made >= 0)
        folder_.SetCurSel(made);
    OnFolderChanged();
}
