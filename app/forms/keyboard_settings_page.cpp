/*
 * Copies the large-keyboard setting into a check box and writes it back on apply.
 */
#include "app/forms/keyboard_settings_page.h"

#include "app/forms/form_ids.h"
#include "app/forms/keyboard_setting.h"
#include "platform/ui/data_exchange.h"

CKeyboardSettingsPage::CKeyboardSettingsPage() : PropertyPage(IDD_KEYBOARD_SETTINGS) {}

bool CKeyboardSettingsPage::OnInitDialog() {
    // Loaded before the base initialises the page, so the check box can start from the stored
    // value.
    useLargeKeyboard_ = LargeKeyboardOn();
    return PropertyPage::OnInitDialog();
}

void CKeyboardSettingsPage::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxCheck(dx, IDC_USE_LARGE_KEYBOARD, useLargeKeyboard_);
}

bool CKeyboardSettingsPage::OnApply() {
    // A refused apply leaves the stored setting unchanged.
    if (!PropertyPage::OnApply())
        return false;
    StoreLargeKeyboard(useLargeKeyboard_);
    return true;
}
