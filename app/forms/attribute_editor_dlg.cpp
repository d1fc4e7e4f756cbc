/*
 * Fills the one-box value editor and decides how its text is typed. With the large keyboard on,
 * OnInitDialog posts a tap on the box, PreTranslateInput opens the keyboard on it, and the
 * keyboard's result is posted back to the dialog as a command. mainWindow_ is non-null only while
 * the main window's title is borrowed.
 */
#include "app/forms/attribute_editor_dlg.h"

#include "app/forms/form_ids.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/keyboard_tap.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/screen.h"

CAttributeEditorDlg::CAttributeEditorDlg(int templateId, ui::Window* parent) : ui::Dialog(templateId, parent) {}

bool CAttributeEditorDlg::OnInitDialog() {
    Attach(IDC_ATTRIBUTE_EDIT, edit_);
    const bool result = ui::Dialog::OnInitDialog();
    if (ui::Control* caption = Item(IDC_ATTRIBUTE_LABEL))
        caption->SetText(label);
    // Value texts in bold Arial of 9.75 points, as the other forms show them.
    bold_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {IDC_ATTRIBUTE_LABEL, IDC_ATTRIBUTE_EDIT})
        if (ui::Control* control = Item(id))
            control->SetFont(bold_);
    // Posted rather than called, so the tap arrives after the dialog has finished setting itself
    // up.
    if (LargeKeyboardOn())
        Post([this] { ui::SimulateStylusDown(edit_, ui::Point{2, 2}); });
    else
        ShowInputPanelOnFocus(*this, IDC_ATTRIBUTE_EDIT);
    return result;
}

bool CAttributeEditorDlg::PreTranslateInput(const ui::InputEvent& event) {
    RestoreTitle();
    if (event.kind == ui::InputEvent::StylusDown && event.target == &edit_ && !keyboardOpen_ && LargeKeyboardOn()) {
        ui::Application* app = ui::Application::Current();
        mainWindow_ = app != nullptr ? app->GetMainWindow() : nullptr;
        if (mainWindow_ != nullptr) {
            savedTitle_ = mainWindow_->GetText();
            mainWindow_->SetText(label);
        }
        if (const int result = OpenKeyboardOnTap(event, edit_, keyboardOpen_)) {
            // The command runs after this input has been handled; by then the dialog may have
            // ended, hence the IsEnded check.
            Post([this, result] {
                RestoreTitle();
                if (!IsEnded())
                    RouteCommand(result);
            });
            return true;
        }
        RestoreTitle();
    }
    return ui::Dialog::PreTranslateInput(event);
}

void CAttributeEditorDlg::RestoreTitle() {
    // A title that no longer equals the label was set by someone else and is left alone. Clearing
    // mainWindow_ makes a second call do nothing.
    if (mainWindow_ != nullptr && mainWindow_->GetText() == label)
        mainWindow_->SetText(savedTitle_);
    mainWindow_ = nullptr;
}
