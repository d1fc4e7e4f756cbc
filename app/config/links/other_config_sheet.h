// COtherConfigSheet ("Serial Port Settings"): the handheld port and the baud rate of a device that
// feeds corrections to, or takes them from, one of the receiver's serial ports. Its one page,
// CPortSettingsPage ("Port"), edits the two values; the owner sends them to the receiver.
#pragma once

#include "platform/ui/property_sheet.h"

#include <string>

class GpsCom;

class CPortSettingsPage : public ui::PropertyPage {
public:
    CPortSettingsPage();

    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int portIndex_ = 0;
    int baudIndex_ = 5; // 9600
};

class COtherConfigSheet : public ui::PropertySheet {
public:
    COtherConfigSheet(GpsCom* receiver, int captionId, ui::Window* parent = nullptr, int firstPage = 0);
    COtherConfigSheet(GpsCom* receiver, const std::wstring& caption, ui::Window* parent = nullptr,
                      int firstPage = 0);

    GpsCom* receiver; // not used by the page
    // The port name without its description ("COM5"); empty when none was chosen.
    std::wstring port = L"COM5";
    // Index of the baud list, 0 (300) to 9 (115200), equal to the receiver's baud code; -1 for none.
    int baudIndex = 0;

private:
    CPortSettingsPage page_;
};

// A serial-port choice that a receiver command can carry: a port and a baud code of 0 to 9.
bool IsSendablePortChoice(const std::wstring& port, int baudIndex);
