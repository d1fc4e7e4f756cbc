/*
 * Lets the user edit one point in display units: OnInitDialog converts the caller's job values in
 * place and OnOK converts them back. DoDataExchange moves the name, coordinates and altitude
 * between fields and edits, while the description is copied by hand in OnInitDialog and OnOK.
 * Change notices raise modified except while loading_ is set, and so does a keyboard closed with
 * OK. After Cancel the lengths are left in display units, so only an accepted dialog's values may
 * be used.
 */
#include "app/forms/point_info_dlg.h"

#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/keyboard_tap.h"
#include "app/forms/point_form_ids.h"
#include "app/map/menu_attribute.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/resources.h"

CPointInfoDlg::CPointInfoDlg(ui::Window* parent) : ui::Dialog(IDD_POINT_INFO, parent) {
    for (int id : {IDC_POINT_NAME, IDC_POINT_FIRST, IDC_POINT_SECOND, IDC_POINT_ALTITUDE})
        OnNotify(id, ui::Notify::Change, [this] { modified = modified || !loading_; });
    // Typing and picking from the list arrive as different notices, so both are needed to catch a
    // changed description.
    for (ui::Notify code : {ui::Notify::EditChange, ui::Notify::SelChange})
        OnNotify(IDC_POINT_DESCRIPTION, code, [this] { modified = modified || !loading_; });
}

bool CPointInfoDlg::OnInitDialog() {
    if (!geographic) {
        x = RoundToThousandths(JobToDisplay(*units, x));
        y = RoundToThousandths(JobToDisplay(*units, y));
    }
    z = RoundToThousandths(JobToDisplay(*units, z));
    Attach(IDC_POINT_NAME, nameEdit_);
    Attach(IDC_POINT_ALTITUDE, altitudeEdit_);
    // Only the pair that fits the coordinate kind is attached; PreTranslateInput tells the kinds
    // apart by which member received the event.
    if (geographic) {
        Attach(IDC_POINT_FIRST, latitudeEdit_);
        Attach(IDC_POINT_SECOND, longitudeEdit_);
    } else {
        Attach(IDC_POINT_FIRST, firstEdit_);
        Attach(IDC_POINT_SECOND, secondEdit_);
    }
    // Filling the controls can send the same notices as typing; without the flag an untouched
    // point could count as modified.
    loading_ = true;
    const bool result = ui::Dialog::OnInitDialog();
    nameEdit_.Enable(nameEditable);
    descriptionBox_ = ItemAs<ui::ComboBox>(IDC_POINT_DESCRIPTION);
    descriptionBox_->ResetContent();
    for (int i = 0; pickList != nullptr && i < pickList->GetCount(); ++i)
        descriptionBox_->AddString(pickList->GetItem(i));
    descriptionBox_->SetText(description);
    const std::wstring unit = units->ShortDistUnitName();
    if (!geographic) {
        Item(IDC_POINT_FIRST_LABEL)->SetText(ui::LoadString(IDS_EASTING) + L":");
        Item(IDC_POINT_SECOND_LABEL)->SetText(ui::LoadString(IDS_NORTHING) + L":");
        Item(IDC_POINT_FIRST_UNIT)->SetText(unit);
        Item(IDC_POINT_SECOND_UNIT)->SetText(unit);
    }
    Item(IDC_POINT_ALTITUDE_UNIT)->SetText(unit);
    loading_ = false;
    return result;
}

void CPointInfoDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, IDC_POINT_NAME, name);
    // The first edit is latitude, held in y, for a geographic job, but easting, held in x, for a
    // grid job.
    if (geographic) {
        DDX_GeoCoordinate(dx, IDC_POINT_FIRST, y, L'N', L'S', 1, 0);
        DDX_GeoCoordinate(dx, IDC_POINT_SECOND, x, L'E', L'W', 1, 0);
    } else {
        ui::DdxText(dx, IDC_POINT_FIRST, x);
        ui::DdxText(dx, IDC_POINT_SECOND, y);
    }
    ui::DdxText(dx, IDC_POINT_ALTITUDE, z);
}

void CPointInfoDlg::OnOK() {
    description = descriptionBox_->GetText();
    // A refused entry keeps the dialog open with nothing converted yet, so a second OK does not
    // convert twice.
    if (!UpdateData(true))
        return;
    EndDialog(ui::IdOk);
    z = RoundToThousandths(DisplayToJob(*units, z));
    if (!geographic) {
        x = RoundToThousandths(DisplayToJob(*units, x));
        y = RoundToThousandths(DisplayToJob(*units, y));
    }
}

bool CPointInfoDlg::PreTranslateInput(const ui::InputEvent& event) {
    int result = 0;
    if (descriptionBox_ != nullptr && event.target == descriptionBox_)
        result = OpenKeyboardOnTap(event, *descriptionBox_, keyboardOpen_);
    else if (event.target == &nameEdit_ || event.target == &altitudeEdit_)
        result = OpenKeyboardOnTap(event, *static_cast<ui::Edit*>(event.target), keyboardOpen_);
    else if (event.target == &firstEdit_ || event.target == &secondEdit_)
        // The grid coordinates take the geographic keyboards in their number layout.
        result = OpenGeoKeyboardOnTap(event, *static_cast<ui::Edit*>(event.target),
                                      event.target == &firstEdit_ ? CGeoEdit::Latitude : CGeoEdit::Longitude, false,
                                      keyboardOpen_);
    else if (event.target == &latitudeEdit_ || event.target == &longitudeEdit_)
        result = OpenKeyboardOnTap(event, *static_cast<ui::Edit*>(event.target), keyboardOpen_);
    // Zero means no keyboard took the event, which then goes to the base class. OK counts as a
    // change even if the text stayed the same.
    if (result != 0) {
        modified = modified || result == ui::IdOk;
        return true;
    }
    return ui::Dialog::PreTranslateInput(event);
}
