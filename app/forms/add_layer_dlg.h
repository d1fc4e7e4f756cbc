// CAddLayerDlg (dialog 131, "Add Layer"): the first step of adding a layer to a map-file job, a new
// layer file or an existing one. Either button ends the dialog with IdOk (createNew tells which);
// the title bar has no OK, so Enter and the OK command do nothing, and only the close box cancels.
#pragma once

#include "platform/ui/dialog.h"

class CAddLayerDlg : public ui::Dialog {
public:
    static constexpr int kTemplateId = 131;
    static constexpr int kCreateNewId = 6700;
    static constexpr int kSelectExistingId = 6701;

    explicit CAddLayerDlg(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    // The title bar's OK is gone: nothing ends the dialog but the two buttons and the close box.
    void OnOK() override {}

    int createNew = 0; // 1 after "Create a new layer"
};
