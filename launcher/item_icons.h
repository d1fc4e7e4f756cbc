// Icons of launcher items. A program or library with icon resources is, here, a file with a resource
// module of ours (".vrc" text, ICON id "file.png" entries) beside it under the same base name
// ("Rudizodiv.exe" and "Rudizodiv.vrc"); resource number 0 means its first icon. A bitmap file
// (BMP or PNG) can stand for an icon, its magenta (255, 0, 255) pixels transparent.
#pragma once

#include "launcher/launcher_settings.h"
#include "platform/gdi/bitmap.h"

#include <string>
#include <vector>

namespace launcher {

inline constexpr gdi::ColorRef kMagenta = gdi::Rgb(255, 0, 255);

// The icon resource numbers of `devicePath`'s module, ascending; empty without one.
std::vector<int> IconIdsOf(const std::wstring& devicePath);
// The icon `id` (0: the first) of the file's module scaled to size x size on magenta; empty when
// there is none.
gdi::Bitmap ExtractIcon(const std::wstring& devicePath, int id, int size);
// True when the path names a BMP or PNG file (by extension).
bool IsBitmapPath(const std::wstring& devicePath);
// A bitmap file scaled to size x size; empty when it does not load.
gdi::Bitmap LoadBitmapIcon(const std::wstring& devicePath, int size);
// An item's icon: its icon path (resource, else as a bitmap), its own file's resource, the shell's
// icon of the file, else the built-in icon.
gdi::Bitmap FindItemIcon(const LauncherItem& item, int size);

// Built-in bitmaps: 109 previous page, 110 next page, 111 tab scroll, 114 settings (18 x 18 on
// white), and icon 102 (size x size on magenta).
gdi::Bitmap BuiltInBitmap(int id);
gdi::Bitmap BuiltInIcon(int size);
// A bitmap file (device path) as it is; empty when it does not load.
gdi::Bitmap LoadBitmapFile(const std::wstring& devicePath);

} // namespace launcher
