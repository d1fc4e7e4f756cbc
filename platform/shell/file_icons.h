// The shell's icon and type name of a file, by kind: a small built-in set drawn here (no desktop
// theme), so lists and grabs look the same on every machine. The kind comes from the file itself
// (a folder, an executable) or from its extension.
#pragma once

#include "platform/gdi/bitmap.h"

#include <string>

namespace shell {

enum class FileKind { Folder, Program, Job, Layer, Picture, Sound, Text, Other };

// The kind of an existing device path (folder, executable) or, failing that, of its extension.
FileKind KindOfFile(const std::wstring& devicePath);
// The type name a file chooser shows: "File Folder", "Application", "Survey File", "Map File",
// "Layer File", "Picture", "Sound", "Text Document", else "<EXT> File" (or "File" without one).
std::wstring FileTypeName(const std::wstring& devicePath);
// The icon of a kind, `size` x `size` pixels (16 or 32 as a rule), on a magenta (255, 0, 255) key.
gdi::Bitmap FileKindIcon(FileKind kind, int size);
inline gdi::Bitmap ShellFileIcon(const std::wstring& devicePath, int size) {
    return FileKindIcon(KindOfFile(devicePath), size);
}

} // namespace shell
