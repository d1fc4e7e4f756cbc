// A temporary device root for the library's tests: created before the first test, the library
// started in it with a program at "\Program Files\Veltra Field\Rudizodiv.exe", removed at the end.
#pragma once

#include <string>

namespace krav_test {

// The host folder of the device root.
const std::string& DeviceRoot();

// Writes bytes to a device-relative host path (folders created); returns the host path.
std::string WriteDeviceFile(const std::string& relativePath, const std::string& bytes);

// The whole content of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& hostPath);

// Removes a device-relative file or folder tree.
void RemoveDevicePath(const std::string& relativePath);

} // namespace krav_test
