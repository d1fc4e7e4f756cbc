// The setting-change broadcast (the platform's WM_SETTINGCHANGE / WM_WININICHANGE) to every window of
// the program. Flag 0xF2 asks the home screen to reload its items. The broadcast is posted: the windows
// receive it from the event loop once the caller has returned. It also goes to the windows of the
// other processes on the device root (broadcast.h).
#pragma once

#include <string>

namespace shell {

constexpr int kHomeScreenReload = 0xF2;

void BroadcastSettingChange(int flag, const std::wstring& section = {});

} // namespace shell
