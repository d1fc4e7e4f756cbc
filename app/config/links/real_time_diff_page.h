// CRealTimeDiffPage ("Link"): the rover's real-time correction link. It lists the kinds of link the
// receiver can take corrections from (UHF radio, a GSM call, a network connection to an NTRIP caster
// or a direct-IP server, a device on a serial port, and with receiver models 9 and 10 the receiver's
// own Bluetooth long-range link), shows which one is up, opens the chosen kind's sheet and sends the
// receiver the commands of that link. It keeps no link settings of its own: it reads them back from
// the receiver when it needs them. Its OK sends the maker of the base receiver.
//
// Every receiver exchange runs behind the wait form; the page goes on with the results on the UI
// thread.
#pragma once

#include "platform/ui/list_view.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/property_sheet.h"

#include <string>

class GpsCom;

class CRealTimeDiffPage : public ui::PropertyPage {
public:
    enum Kind { kUhf = 0, kGsm = 1, kNetwork = 2, kOther = 3, kLongRange = 4 };

    CRealTimeDiffPage();

    bool OnInitDialog() override;
    void OnOK() override;

    // The action button of the selected kind.
    void OnAction();
    // The kind of the selected list item, -1 when none.
    int SelectedKind() const;

    GpsCom* receiver = nullptr;
    std::wstring gsmPin, gsmPhone;
    std::wstring gprsPin, gprsAccessPoint, gprsUser, gprsPassword;
    std::wstring longRangeDevices, lastLongRangeDevice;
    int ntripPort = 0;
    std::wstring ntripAddress, ntripUser, ntripPassword, ntripMountPoint;
    int ipPort = 0;
    std::wstring ipAddress;
    int gsmConnected = 0;
    int ntripConnected = 0;
    int directIpConnected = 0;
    int longRangeConnected = 0;
    int externalReceiver = 0;
    int ntripMode = 0;
    uint8_t longRangeAvailable = 0;

private:
    void ReadLinkState();
    void UpdateCaption();
    void SelectKind(int kind);
    void RunUhf();
    void RunGsm();
    void RunNetwork();
    void RunOther();
    void RunLongRange();
    void QueryLongRangeState();

    ui::ListView list_;
    ui::ComboBox makers_;
};

// The base receiver makers of "Base receiver type" and the codes the receiver is told.
struct BaseReceiverMaker {
    const wchar_t* text;
    const char* code; // empty for "Automatic"
};
extern const BaseReceiverMaker kBaseReceiverMakers[7];
