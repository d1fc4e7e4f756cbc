/*
 * Raises the soft input panel and keeps one flag so that hiding undoes only its own raise.
 */
#include "app/forms/input_panel_switch.h"

#include "platform/shell/input_panel.h"

namespace {
// Stays false when the panel was already visible.
bool raisedByUs = false;
}

void ShowInputPanel(bool show) {
    if (show) {
        if (!shell::InputPanel::IsVisible()) {
            shell::InputPanel::Show(true);
            raisedByUs = true;
        }
    } else if (raisedByUs) {
        shell::InputPanel::Show(false);
        raisedByUs = false;
    }
}
