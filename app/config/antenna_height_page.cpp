/*
 * Edits the antenna height and the antenna choice, and on leaving turns them into receiver
 * commands when sendToReceiver is set. Activation copies distUnits into unit and derives the label
 * and the height limit from it. The data exchange checks the typed height against that limit, and
 * OnKillActive converts it with the same unit, so that SendAntenna gets metres. The antenna itself
 * is held only as a list index, which antenna_table.cpp translates to a name and a geometry.
 */
#include "app/config/antenna_height_page.h"

#include "app/config/antenna_table.h"
#include "app/config/receiver_config_resources.h"
#include "app/forms/keyboard_tap.h"
#include "app/frame/display_units.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_cursor.h"

bool CAntennaHeightPage::keyboardOpen_ = false;

CAntennaHeightPage::CAntennaHeightPage(ReceiverAccess receiver)
    : ui::PropertyPage(IDD_ANTENNA_HEIGHT_PAGE), receiver_(std::move(receiver)) {}

void CAntennaHeightPage::ShowTypeList(bool show) {
    for (int id : {IDC_ANTENNA_TYPE, IDC_ANTENNA_TYPE_LABEL})
        if (ui::Control* control = Item(id))
            control->Show(show);
}

bool CAntennaHeightPage::OnInitDialog() {
    Attach(IDC_ANTENNA_TYPE, typeList_);
    Attach(IDC_ANTENNA_HEIGHT, heightEdit_);
    ShowInputPanelOnFocus(*this, IDC_ANTENNA_HEIGHT);
    if (TakesAntennaHeightOnly(CachedReceiverModel(receiver_)))
        ShowTypeList(false);
    if (!showVirtualAntenna)
        if (ui::Control* check = Item(IDC_ANTENNA_VIRTUAL))
            check->Hide();
    for (const std::wstring& text : AntennaChoiceTexts(offerOwnAntenna != 0))
        typeList_.AddString(text);
    // Needs the filled list. A stored choice of 5, the own antenna, meets only five entries (0 to
    // 4) when offerOwnAntenna is 0, so it falls back to 0, "Unknown".
    if (antennaIndex < 0 || antennaIndex >= typeList_.GetCount())
        antennaIndex = 0;
    return ui::PropertyPage::OnInitDialog();
}

bool CAntennaHeightPage::OnSetActive() {
    if (!ui::PropertyPage::OnSetActive())
        return false;
    unit = distUnits;
    std::wstring label;
    // A unit other than 0, 1 or 2 leaves the label empty and the limit as it was.
    if (unit == 0) {
        label = ui::LoadString(IDS_UNIT_METRES);
        maximumHeight = 5.0;
    } else if (unit == 1 || unit == 2) {
        label = ui::LoadString(IDS_UNIT_FEET);
        maximumHeight = 15.0;
    }
    if (ui::Control* unitLabel = Item(IDC_ANTENNA_UNIT))
        unitLabel->SetText(label);
    // Decided again at each activation, so the list follows the model cached now and not the one
    // OnInitDialog saw.
    ShowTypeList(!TakesAntennaHeightOnly(CachedReceiverModel(receiver_)));
    return true;
}

void CAntennaHeightPage::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, IDC_ANTENNA_HEIGHT, height);
    ui::DdvMinMax(dx, height, 0.0, maximumHeight);
    ui::DdxRadio(dx, IDC_ANTENNA_SLANT, measurement);
    ui::DdxComboIndex(dx, IDC_ANTENNA_TYPE, antennaIndex);
    ui::DdxCheck(dx, IDC_ANTENNA_VIRTUAL, virtualAntenna);
}

bool CAntennaHeightPage::OnKillActive() {
    if (!ui::PropertyPage::OnKillActive())
        return false;
    if (!sendToReceiver)
        return true;
    GpsCom* receiver = receiver_ ? receiver_() : nullptr;
    if (!receiver)
        return true; // nothing to send to: the values still go to the settings
    ui::WaitCursor wait;
    const double metres = height * units::kUnitToMetres[units::DistanceIndex(unit)];
    switch (SendAntenna(*receiver, CachedReceiverModel(receiver_), metres, measurement == 0, antennaIndex)) {
    case AntennaSendResult::Sent:
        return true;
    case AntennaSendResult::HeightRefused:
        ui::MessageBoxById(IDS_CANNOT_SET_ANTENNA_HEIGHT);
        return false;
    // The height command has already succeeded at this point; the next attempt to leave the page
    // sends it again before the name.
    case AntennaSendResult::NameRefused:
        ui::MessageBoxById(IDS_CANNOT_SET_ANTENNA_TYPE);
        return false;
    }
    return false;
}

bool CAntennaHeightPage::PreTranslateInput(const ui::InputEvent& event) {
    // The tap that opens the keyboard is consumed here, and the focus moves to the edit so that
    // the typing goes there.
    if (OpenKeyboardOnTap(event, heightEdit_, keyboardOpen_)) {
        heightEdit_.SetFocus();
        return true;
    }
    return ui::PropertyPage::PreTranslateInput(event);
}

void CAntennaHeightPage::GetSelectedAntenna(std::wstring& name, double& radius, double& verticalOffset) const {
    GetAntennaChoice(antennaIndex, name, radius, verticalOffset);
}

void CAntennaHeightPage::SelectAntennaByName(const std::wstring& name) {
    antennaIndex = AntennaIndexByName(name, antennaIndex);
}
