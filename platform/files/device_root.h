// The device root: one host folder that holds the whole device file system (My Documents, Windows,
// Program Files/Veltra Field, storage cards). Device paths as the program computes them map into it
// at the point of opening.
#pragma once

#include <functional>
#include <string>

namespace files {

// Fixes the device root (a host folder, created when missing, with the device's standard folders
// \My Documents, \Program Files, \Temp, \Windows, \Windows\Start Menu and \Windows\StartUp in
// it; a name already there, in any case, is left as it is). Returns false when it cannot be
// created or written. Chosen once at start: command-line option, else VELTRA_DEVICE_ROOT, else
// $XDG_DATA_HOME/veltra-field/device (~/.local/share/...).
bool SetDeviceRoot(const std::string& hostFolder);

// The device root as a host path without a trailing slash; chosen by the default rule on first use.
std::string DeviceRoot();

// The folder the default rule gives: VELTRA_DEVICE_ROOT when set, else $XDG_DATA_HOME (when
// absolute) or ~/.local/share, then veltra-field/device. The program calls SetDeviceRoot with its
// command-line option when there is one, else with this.
std::string DefaultDeviceRoot();

// Maps a device path ("\My Documents\Brenlow\gpx.gpx", "gpx.txt", "/Windows/x") to a host path
// inside the device root, resolving each existing component without regard to case. Bare names
// land in the root. Returns false for a path that would leave the root ("..") or is not valid.
// "\" and "/" both separate; "COM2:"-style device names map to Devices/COM2. A name holding
// < > : " | ? * or a control character is refused, as is a drive letter (the device has none).
// The check is lexical: symbolic links the owner placed inside the root are followed (a storage
// card linked to a mounted medium, ports in Devices), since only computed paths are untrusted.
bool ToHostPath(const std::wstring& devicePath, std::string& hostPath);

// Maps a host path inside the device root back to the device path ("\My Documents\x"); an empty
// result for a path outside the root.
std::wstring ToDevicePath(const std::string& hostPath);

// Where a damaged file is kept aside: "<file>.damaged-YYYYMMDD-HHMMSS" (UTC), with "-2", "-3" ...
// after it when that name is taken (two damaged loads in one second keep both).
std::string DamagedFileName(const std::string& hostPath);

// Writes bytes to a host path through a temporary file, fsync and rename, so the old file stays
// whole when the write fails. Returns false on any failure (the old file is untouched).
bool WriteFileAtomically(const std::string& hostPath, const std::string& bytes);

// The same for content too large to hold: `writer` fills the temporary file through its descriptor
// and answers whether that worked.
bool WriteFileAtomically(const std::string& hostPath, const std::function<bool(int fd)>& writer);

} // namespace files
