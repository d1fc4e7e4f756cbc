/*
 * Holds the values its pages edit and keeps the set of pages in step with the mode. The
 * constructor adds the pages and reads the registry setting, SetMode exchanges the page that
 * depends on the mode, and the destructor writes the setting back.
 */
#include "app/config/links/network_config_sheet.h"

#include "platform/registry/profile.h"

namespace {

registry::Profile ProgramProfile() {
    return registry::Profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field");
}

} // namespace

bool ReadSendPositionSetting() {
    // A missing value defaults to 0, and a number other than 1 also counts as off.
    return ProgramProfile().GetInt(L"Settings", L"SendPosToNet", 0) == 1;
}

void WriteSendPositionSetting(bool on) {
    ProgramProfile().WriteInt(L"Settings", L"SendPosToNet", on ? 1 : 0);
}

CNetworkConfigSheet::CNetworkConfigSheet(GpsCom* receiver, int mode, int externalReceiver,
                                         const std::wstring& caption, int role, ui::Window* parent, int firstPage)
    : ui::PropertySheet(caption, parent, firstPage), role(role), mode(mode), receiver(receiver),
      externalReceiver(externalReceiver) {
    AddPage(modePage);
    if (externalReceiver)
        AddPage(gprsPage);
    if (mode == kNtrip)
        AddPage(ntripPage);
    else
        AddPage(directIpPage);
    modePage.showResend = role == kRover;
    sendPosition = ReadSendPositionSetting() ? 1 : 0;
}

CNetworkConfigSheet::~CNetworkConfigSheet() {
    WriteSendPositionSetting(sendPosition != 0);
}

void CNetworkConfigSheet::SetMode(int newMode) {
    if (newMode == mode)
        return;
    // The old mode tells which page is in the sheet now, so `mode` may change only after the
    // removal.
    if (mode == kNtrip)
        RemovePage(ntripPage);
    else
        RemovePage(directIpPage);
    if (newMode == kNtrip)
        AddPage(ntripPage);
    else
        AddPage(directIpPage);
    mode = newMode;
}
