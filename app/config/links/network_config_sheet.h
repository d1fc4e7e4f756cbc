// CNetworkConfigSheet: the receiver's modem reaching an NTRIP caster or a plain TCP server ("direct
// IP") over GPRS. Its pages are the mode (NTRIP or direct IP, and for a rover whether the receiver
// passes the corrections on over its radio), the GPRS access when the receiver is external, and the
// NTRIP or the direct-IP page by the mode, swapped as soon as the mode changes. The sheet keeps every
// value; its owner fills them, runs the sheet and after OK takes them back and sends them itself.
// "Send position to network" is the registry value "SendPosToNet" of "Settings": read when the
// sheet is made and written when it goes, however it ended.
#pragma once

#include "app/config/links/direct_ip_settings_page.h"
#include "app/config/links/gprs_mode_page.h"
#include "app/config/links/gprs_settings_page.h"
#include "app/config/links/ntrip_settings_page.h"
#include "platform/ui/property_sheet.h"

#include <string>

class GpsCom;

class CNetworkConfigSheet : public ui::PropertySheet {
public:
    enum Role { kBase = 0, kRover = 1 };
    enum Mode { kDirectIp = 0, kNtrip = 1 };

    CNetworkConfigSheet(GpsCom* receiver, int mode, int externalReceiver, const std::wstring& caption, int role,
                        ui::Window* parent = nullptr, int firstPage = 0);
    ~CNetworkConfigSheet() override;

    // Swaps the third page when `mode` is not the current one.
    void SetMode(int newMode);

    int role;
    int mode;
    GpsCom* receiver;
    int externalReceiver; // the GPRS page is part of the sheet

    CGprsModePage modePage;
    CGprsSettingsPage gprsPage;
    CDirectIpSettingsPage directIpPage;
    CNtripSettingsPage ntripPage;

    std::wstring gprsPin, gprsAccessPoint, gprsLogin, gprsPassword;
    int sendPosition = 0;
    int ipPort = 0;
    std::wstring ipHost;
    int ntripPort = 0;
    std::wstring ntripHost, ntripLogin, ntripPassword, ntripMountPoint;
};

// The program's profile value of "Send position to network".
bool ReadSendPositionSetting();
void WriteSendPositionSetting(bool on);
