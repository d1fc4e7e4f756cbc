// Voice memos of "Sound" attributes and opening a stored file with the program the desktop
// associates with it.
#pragma once

#include <string>

namespace ui {
class Window;
}

// Records a memo into the first free "<folder>\Sound<n>.wav", n from 1 to 1000, through the
// voice recorder form; 1 with the memo's device path, 0 when every name is taken, the folder is
// not on the device, or nothing was recorded (no file is left then).
int RecordVoiceMemo(ui::Window* parent, std::wstring& path, const std::wstring& folder);

// The first free memo name of `folder`; empty when Sound1.wav to Sound1000.wav all exist.
std::wstring NextVoiceMemoPath(const std::wstring& folder);

// Opens a device file in the desktop's handler for its type (xdg-open, started directly); whether
// it opened is not reported to the user, as on the device. The shell's result.
int OpenWithShell(const std::wstring& path);
