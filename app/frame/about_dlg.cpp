/*
 * Shows the program version in a dialog that is laid out again on each size change, taking the
 * control positions from a portrait or a landscape template.
 */
#include "app/frame/about_dlg.h"

#include "app/forms/program_version.h"
#include "app/frame/resource_ids.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

namespace {
constexpr int kAboutSoftKeys = 286; // the OK soft key
}

CAboutDlg::CAboutDlg(ui::Window* parent) : ui::Dialog(IDD_ABOUTBOX, parent) {}

std::wstring AboutVersionText() {
    return ui::FormatMessageText(ui::LoadString(IDS_VERSION), {GetProgramFileVersion()});
}

bool CAboutDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetSoftKeys(kAboutSoftKeys);
    if (ui::Control* line = Item(IDC_ABOUT_VERSION))
        line->SetText(AboutVersionText());
    CenterWindow();
    return true;
}

// Only moves existing controls, matched by id; an unknown layout returns false and moves nothing.
bool CAboutDlg::ApplyLayout(int layoutId) {
    const ui::DialogTemplate* layout = ui::FindDialogResource(layoutId);
    if (layout == nullptr)
        return false;
    for (const ui::ControlTemplate& entry : layout->controls) {
        ui::Control* control = Item(entry.id);
        if (control == nullptr)
            break;
        // Template rectangles are in dialog units and need converting to pixels.
        control->Move(ui::DialogToPixels(entry.rect));
    }
    return true;
}

void CAboutDlg::OnSize(int width, int height) {
    ui::Dialog::OnSize(width, height);
    // A square screen takes the landscape layout.
    ApplyLayout(ui::ScreenHeight() > ui::ScreenWidth() ? IDD_ABOUT_PORTRAIT : IDD_ABOUT_LANDSCAPE);
}
