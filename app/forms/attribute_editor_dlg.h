// The shape the text and the numeric attribute editors share: a label with the field's name above
// one edit box, and the way the box is filled. With the large keyboard on, the keyboard opens as
// soon as the editor shows (a tap on the box is posted to it): while it is open the main window's
// title shows the field's name, the box takes the keyboard's text on OK, and the editor then ends
// with the keyboard's result (OK running the editor's own checks). The title comes back at the next
// input the editor sees, and when the editor ends by the keyboard. With the setting off, the box
// raises the soft input panel while it has the focus.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"

#include <string>

class CAttributeEditorDlg : public ui::Dialog {
public:
    CAttributeEditorDlg(int templateId, ui::Window* parent);

    bool OnInitDialog() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    std::wstring label; // the field's name

protected:
    ui::Edit& ValueEdit() { return edit_; }

private:
    void RestoreTitle();

    ui::Edit edit_;
    gdi::Font bold_;
    ui::Window* mainWindow_ = nullptr;
    std::wstring savedTitle_;
    static inline bool keyboardOpen_ = false;
};
