// Reading sentences back in tests, written apart from the simulator's own builder so that a fault in
// one is not repeated in the other.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace simreceiver::testing {

// True when the line is "$...*HH\r\n" with HH the upper-case exclusive-or of the bytes between.
inline bool HasValidChecksum(const std::string& line) {
    const size_t n = line.size();
    if (n < 6 || line[0] != '$' || line.compare(n - 2, 2, "\r\n") != 0 || line[n - 5] != '*')
        return false;
    unsigned sum = 0;
    for (size_t i = 1; i < n - 5; ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return line.compare(n - 4, 2, hex) == 0;
}

// The comma-separated fields between "$" and "*" (or the line end): field 0 is the header.
inline std::vector<std::string> SplitFields(const std::string& line) {
    size_t end = line.find('*');
    if (end == std::string::npos)
        end = line.find_first_of("\r\n");
    const std::string body = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = body.find(',', start);
        fields.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

// "ddmm.mmmm" / "dddmm.mmmm" with its hemisphere letter, as degrees (south and west negative).
inline double Angle(const std::string& value, const std::string& hemisphere, int degreeDigits) {
    const double degrees = std::atof(value.substr(0, degreeDigits).c_str());
    const double minutes = std::atof(value.substr(degreeDigits).c_str());
    const double angle = degrees + minutes / 60.0;
    return hemisphere == "S" || hemisphere == "W" ? -angle : angle;
}

} // namespace simreceiver::testing
