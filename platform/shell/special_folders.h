// The shell's special folders (SHGetSpecialFolderPath) on the device root. Only what the system
// asks for: the Startup folder, "\Windows\StartUp", whose programs the home screen runs once when it
// starts (as the device's shell does at boot).
#pragma once

#include <string>

namespace shell {

inline constexpr int kCsidlStartup = 7;

// The device path of special folder `csidl`; false when it is not known or, without `create`, does
// not exist (with `create` it is made).
bool GetSpecialFolderPath(int csidl, std::wstring& path, bool create = false);

} // namespace shell
