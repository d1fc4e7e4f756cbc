/*
 * Edits a time in three boxes that are attached, exchanged and watched for taps alike.
 */
#include "app/forms/edit_time_attribute_dlg.h"

#include "app/forms/form_ids.h"
#include "app/forms/keyboard_tap.h"
#include "platform/ui/data_exchange.h"

namespace {
// In the order of boxes_, which OnInitDialog pairs with these ids by index.
constexpr int kBoxIds[3] = {IDC_TIME_HOURS, IDC_TIME_MINUTES, IDC_TIME_SECONDS};
}

CEditTimeAttributeDlg::CEditTimeAttributeDlg(ui::Window* parent) : ui::Dialog(IDD_EDIT_TIME_ATTRIBUTE, parent) {}

bool CEditTimeAttributeDlg::OnInitDialog() {
    for (int i = 0; i < 3; ++i) {
        Attach(kBoxIds[i], boxes_[i]);
        ShowInputPanelOnFocus(*this, kBoxIds[i]);
    }
    return ui::Dialog::OnInitDialog();
}

void CEditTimeAttributeDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, IDC_TIME_HOURS, hours);
    // Each check directly follows the exchange of its own box, so that a refusal concerns that
    // box.
    ui::DdvMinMax(dx, hours, 0, 23);
    ui::DdxText(dx, IDC_TIME_MINUTES, minutes);
    ui::DdvMinMax(dx, minutes, 0, 59);
    ui::DdxText(dx, IDC_TIME_SECONDS, seconds);
    ui::DdvMinMax(dx, seconds, 0, 59);
}

bool CEditTimeAttributeDlg::PreTranslateInput(const ui::InputEvent& event) {
    // A tap that OpenKeyboardOnTap handles stops here; other input goes on to the base class. The
    // open state is static, so it outlasts this dialog.
    for (ui::Edit& box : boxes_)
        if (OpenKeyboardOnTap(event, box, keyboardOpen_) != 0)
            return true;
    return ui::Dialog::PreTranslateInput(event);
}
