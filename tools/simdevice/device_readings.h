// What the simulated serial devices send: the readings of a script file split the way each device
// frames them, and generated readings with their checksums.
#pragma once

#include <string>
#include <vector>

namespace simdevice {

enum class DeviceKind { Rd8000, VLocPro, Marker, TruPulse };

// "rd8000", "vlocpro", "marker", "trupulse"; false for any other name.
bool ParseKind(const std::string& name, DeviceKind& kind);
// Whether the kind's sentences carry a checksum (the RD8000 and the rangefinder).
bool HasChecksum(DeviceKind kind);

// The readings of a script (the device's bytes as it sends them): a line each for the cable locators, a
// sentence to its CR (with an LF after it) for the rangefinder, a header line and the number of lines
// it announces for the marker locator. Bytes that form no reading are kept as readings of their own.
std::vector<std::string> SplitReadings(DeviceKind kind, const std::string& script);

// The index-th generated reading of the kind, ending as the device ends it; values move with the index.
std::string GeneratedReading(DeviceKind kind, unsigned index);

// "$" + body + "*" + the two upper-case hexadecimal digits of the XOR of the body's bytes.
std::string WithChecksum(const std::string& body);

// The reading with its checksum made wrong (unchanged for a reading without one).
std::string WithBadChecksum(const std::string& reading);
// The reading without the bytes that end it: every LF, and the rangefinder's CR.
std::string WithoutEndBytes(DeviceKind kind, const std::string& reading);

} // namespace simdevice
