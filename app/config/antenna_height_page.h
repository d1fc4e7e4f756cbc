// CAntennaHeightPage ("Antenna"): the antenna height above the mark, measured slant (to the rim) or
// vertically, and the antenna model. In the receiver sheet, leaving the page sends the antenna to the
// receiver (send-to-receiver set); in the logging sheet it only edits the values. The height is in
// the display unit (metres, or either foot) and at most 5 m or 15 ft; an error of the receiver keeps
// the user on the page with the values as typed.
#pragma once

#include "app/forms/receiver_access.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/property_sheet.h"

#include <string>

class CAntennaHeightPage : public ui::PropertyPage {
public:
    explicit CAntennaHeightPage(ReceiverAccess receiver = {});

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    // The antenna name, radius and vertical offset (metres) of the chosen list entry.
    void GetSelectedAntenna(std::wstring& name, double& radius, double& verticalOffset) const;
    // The entry of a stored antenna name; an unknown name keeps the choice.
    void SelectAntennaByName(const std::wstring& name);

    double height = 0;        // in the display unit
    int measurement = 0;      // 0 slant, 1 vertical
    int unit = 0;             // 0 metres, 1 and 2 feet: DistUnits at each activation
    int sendToReceiver = 0;   // set by the receiver sheet
    int offerOwnAntenna = 0;  // set for an external receiver
    int antennaIndex = 0;     // of the type list
    int virtualAntenna = 0;   // VirtualAntenna
    int showVirtualAntenna = 0;
    double maximumHeight = 5.0;
    int distUnits = 0; // the application's DistUnits, given by the owner

private:
    void ShowTypeList(bool show);

    ReceiverAccess receiver_;
    ui::ComboBox typeList_;
    ui::Edit heightEdit_;
    static bool keyboardOpen_;
};
