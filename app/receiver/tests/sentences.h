// Sentences for the tests, with their checksums computed as the receiver writes them.
#pragma once

#include "app/receiver/nmea_fields.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace test_sentences {

// "$" + body + "*HH\r\n".
inline std::string Nmea(std::string_view body) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", NmeaChecksumOf(body));
    return "$" + std::string(body) + "*" + sum + "\r\n";
}

// The same with the checksum's last digit changed.
inline std::string Damaged(std::string_view body) {
    std::string s = Nmea(body);
    char& digit = s[s.size() - 3];
    digit = digit == '0' ? '1' : '0';
    return s;
}

} // namespace test_sentences
