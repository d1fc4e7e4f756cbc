// The base station's correction output: where the corrections go (CGpsBaseDataLinkPage, "Link"),
// in which format (CGpsBaseFormatPage, "Format") and under which station id (CGpsBaseIdPage,
// "Station"). The pages edit values of the configuration dialog, which the receiver set-up sends
// when the Configuration command ends; only the link page talks to the receiver itself (its model,
// the modem's PIN, and the serial port and GSM PIN of the link, applied at once). Every exchange
// runs behind the wait form.
#pragma once

#include "app/forms/receiver_access.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/property_sheet.h"

#include <string>

class CGpsBaseDataLinkPage : public ui::PropertyPage {
public:
    enum Kind { kUhf = 0, kGsm = 1, kNetwork = 2, kOther = 3, kLongRange = 4 };

    explicit CGpsBaseDataLinkPage(ReceiverAccess receiver = {});

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    // "Settings...": the chosen kind's sheet.
    void OnSettings();

    int linkKind = kUhf;     // BaseDataLink
    int networkProtocol = 0; // NetworkProtocol: 0 direct IP, 1 NTRIP
    int uhfRadioType = 10;   // 10: not known yet, the radio sheet finds it
    std::wstring gsmPin;
    std::wstring gprsAccessPoint, gprsUser, gprsPassword;
    std::wstring ntripAddress;
    int ntripPort = 0;
    std::wstring ntripUser, ntripPassword, ntripMountPoint;
    std::wstring ipAddress;
    int ipPort = 0;
    int externalReceiver = 0;
    std::wstring externalPort; // ExternalPort

private:
    GpsCom* Receiver() const { return receiver_ ? receiver_() : nullptr; }
    void UpdateButton();
    void RunUhf(GpsCom* receiver);
    void RunGsm(GpsCom* receiver);
    void RunNetwork(GpsCom* receiver);
    void RunOther(GpsCom* receiver);

    ReceiverAccess receiver_;
    ui::ComboBox list_;
};

class CGpsBaseFormatPage : public ui::PropertyPage {
public:
    explicit CGpsBaseFormatPage(ReceiverAccess receiver = {});

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // The largest station id the receiver takes with `format`: 1023 for RTCM 2.3, 31 for CMR and
    // CMR+, 4095 for the others.
    static int MaximumStationId(int format);

    int format = 0; // BaseFormat, the index of the list

private:
    ReceiverAccess receiver_;
    ui::ListBox list_;
};

class CGpsBaseIdPage : public ui::PropertyPage {
public:
    CGpsBaseIdPage();

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    int stationId = 0; // BaseStationId

private:
    ui::Edit edit_;
    static bool keyboardOpen_;
};
