// Building NMEA-0183 style sentences as the receiver sends them: "$" + body + "*" + two upper-case
// hexadecimal checksum digits + CR LF, the checksum being the exclusive-or of every body byte.
#pragma once

#include <string>
#include <string_view>

namespace simreceiver {

// Exclusive-or of every byte of the body (the text between "$" and "*").
unsigned char NmeaChecksum(std::string_view body);

// "$<body>*HH\r\n".
std::string FinishSentence(std::string_view body);

// Latitude as "ddmm.mmmmmm,N" (or S), longitude as "dddmm.mmmmmm,E" (or W); minutes with six decimals,
// carried into the degrees when they round up to 60.
std::string FormatLatitude(double degrees);
std::string FormatLongitude(double degrees);

// printf into a std::string in the C locale's number format (the program never changes LC_NUMERIC).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace simreceiver
