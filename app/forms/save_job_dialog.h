// The new-job dialog: the new-file dialog with "Create new folder", which makes a folder directly
// below the chosen location and selects it. The button is enabled only while no folder is chosen,
// so at most one folder level is ever made.
#pragma once

#include "app/forms/save_dialog.h"

class CSaveJobDialog : public CSaveDialog {
public:
    using CSaveDialog::CSaveDialog;

    bool OnInitDialog() override;
    void OnLocationChanged() override;
    void OnCreateFolder() override;
    void OnFolderChanged() override;
};
