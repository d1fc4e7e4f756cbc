// Device names of the handheld ("COM2:", "NVS0:", "CPS1:") resolved inside the device root.
// A port "COMn:" is a symbolic link Devices/COMn to a host serial device or pseudo-terminal;
// "NVS0:" is a file Devices/NVS0 holding the device serial number.
#pragma once

#include <string>

namespace devices {

// Resolves "COM2:" (the colon and case are optional) to the host path the link Devices/COM2
// points to. Returns false when there is no such link or it dangles.
bool ResolvePort(const std::wstring& portName, std::string& hostPath);

// Reads the device serial number from Devices/NVS0 (first line, trimmed). False when absent or empty.
bool ReadSerialNumber(std::string& serial);

} // namespace devices
