/*
 * Builds a dialog template in memory, 140 by 62 units, with two buttons 50 wide on one row: OK
 * spans 14 to 64 and Cancel 76 to 126, which leaves 14 free on either side.
 */
#include "app/forms/stand_in_form.h"

namespace forms {

namespace {
ui::ControlTemplate Button(int id, const char* keyword, const wchar_t* text, int left) {
    ui::ControlTemplate button;
    button.id = id;
    button.kind = ui::ControlKind::Button;
    button.keyword = keyword;
    button.rect = {left, 40, left + 50, 54};
    button.text = text;
    return button;
}
} // namespace

ui::DialogTemplate StandInTemplate(const std::wstring& caption) {
    ui::DialogTemplate form;
    form.rect = {0, 0, 140, 62};
    form.caption = caption;
    form.flags = {"POPUP", "CAPTION", "SYSMENU"};
    form.controls = {Button(ui::IdOk, "DEFPUSHBUTTON", L"OK", 14), Button(ui::IdCancel, "PUSHBUTTON", L"Cancel", 76)};
    return form;
}

} // namespace forms
