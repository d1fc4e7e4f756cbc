/*
 * Lets the user choose between a new layer and an existing one, storing the choice in createNew
 * before the dialog ends.
 */
#include "app/forms/add_layer_dlg.h"

CAddLayerDlg::CAddLayerDlg(ui::Window* parent) : ui::Dialog(kTemplateId, parent) {
    OnCommand(kCreateNewId, [this] {
        createNew = 1;
        EndDialog(ui::IdOk);
    });
    OnCommand(kSelectExistingId, [this] {
        createNew = 0;
        EndDialog(ui::IdOk);
    });
}

bool CAddLayerDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    RemoveTitleOk();
    createNew = 0; // each run asks afresh
    return true;
}
