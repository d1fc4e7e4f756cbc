/*
 * Produces and cuts up the byte streams of four kinds of simulated device. A script is split into
 * readings, or readings are generated by index; either can then be given a wrong checksum or lose
 * its end bytes. No function keeps state, so the same kind and index give the same text each time.
 */
#include "tools/simdevice/device_readings.h"

#include <cstdio>
#include <cstdlib>

namespace simdevice {

// Names must match exactly, case included. On false `kind` is left as it was.
bool ParseKind(const std::string& name, DeviceKind& kind) {
    if (name == "rd8000")
        kind = DeviceKind::Rd8000;
    else if (name == "vlocpro")
        kind = DeviceKind::VLocPro;
    else if (name == "marker")
        kind = DeviceKind::Marker;
    else if (name == "trupulse")
        kind = DeviceKind::TruPulse;
    else
        return false;
    return true;
}

bool HasChecksum(DeviceKind kind) {
    return kind == DeviceKind::Rd8000 || kind == DeviceKind::TruPulse;
}

namespace {

// The line from `at` up to and including its LF (or the rest).
std::string TakeLine(const std::string& script, std::size_t& at) {
    const std::size_t lf = script.find('\n', at);
    const std::size_t end = lf == std::string::npos ? script.size() : lf + 1;
    std::string line = script.substr(at, end - at);
    at = end;
    return line;
}

// The marker header's fourth comma field, as the device counts the lines after it.
int AnnouncedLines(const std::string& header) {
    // For "HL,0001,20250114,2,Gas" the third comma leads to "2,Gas", of which atoi takes the 2. A
    // header with fewer commas announces no lines.
    std::size_t at = 0;
    for (int comma = 0; comma < 3; ++comma) {
        at = header.find(',', at);
        if (at == std::string::npos)
            return 0;
        ++at;
    }
    return std::atoi(header.c_str() + at);
}

} // namespace

// Every byte goes into exactly one reading, so the readings joined together give the script again.
std::vector<std::string> SplitReadings(DeviceKind kind, const std::string& script) {
    std::vector<std::string> readings;
    std::size_t at = 0;
    while (at < script.size()) {
        // Here CR ends a reading, and an LF right behind it belongs to the same one. An LF alone
        // does not split.
        if (kind == DeviceKind::TruPulse) {
            std::size_t cr = script.find('\r', at);
            std::size_t end = cr == std::string::npos ? script.size() : cr + 1;
            if (end < script.size() && script[end] == '\n')
                ++end;
            readings.push_back(script.substr(at, end - at));
            at = end;
            continue;
        }
        std::string reading = TakeLine(script, at);
        // The announced lines stay with their header; a script that ends early gives a shorter
        // reading.
        if (kind == DeviceKind::Marker && reading.rfind("HL", 0) == 0)
            for (int n = AnnouncedLines(reading); n > 0 && at < script.size(); --n)
                reading += TakeLine(script, at);
        readings.push_back(std::move(reading));
    }
    return readings;
}

// XOR of the body alone, without "$" and "*": "AB" gives 41 ^ 42 = 03 and so "$AB*03".
std::string WithChecksum(const std::string& body) {
    unsigned sum = 0;
    for (unsigned char c : body)
        sum ^= c;
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum & 0xFF);
    return "$" + body + "*" + digits;
}

std::string GeneratedReading(DeviceKind kind, unsigned index) {
    char text[256];
    switch (kind) {
    // The depth runs from 1.00 to 1.99 and starts again at index 100.
    case DeviceKind::Rd8000:
        // Layout 1.1: active mode at 33 kHz, the locator held over the line, the depth slowly rising.
        std::snprintf(text, sizeof text, "RD8K,1,1,%u,1,33000,%u,%X,%.2f,62.5,0.125,45,%u,30", index, index,
                      0x01A00000u | (index % 12) << 16, 1.0 + (index % 100) * 0.01, 60 + index % 40);
        return WithChecksum(text) + "\r\n";
    case DeviceKind::VLocPro:
        std::snprintf(text, sizeof text, "LOG%u,LOC,%u,33,%u,450,0,%u\r\n", index, index, 1200 + index % 300,
                      index % 2);
        return text;
    case DeviceKind::Marker:
        // The header announces 2 lines and two follow, which SplitReadings relies on.
        std::snprintf(text, sizeof text,
                      "HL,%04u,20250114,2,Gas\r\n01,02,Depth: %.2f m\r\n01,03,Frequency: 83.0 kHz\r\n", index,
                      1.0 + (index % 100) * 0.01);
        return text;
    case DeviceKind::TruPulse:
        std::snprintf(text, sizeof text, "PRNGF,HV,%.1f,M,%.1f,D,-2.5,D,%.1f,M", 10.0 + (index % 50) * 0.1,
                      (index * 7) % 360 * 1.0, 10.0 + (index % 50) * 0.1);
        return WithChecksum(text) + "\r\n";
    }
    return {};
}

std::string WithBadChecksum(const std::string& reading) {
    const std::size_t star = reading.rfind('*');
    // Without two characters behind the last "*" the reading is returned unchanged.
    if (star == std::string::npos || star + 2 >= reading.size())
        return reading;
    std::string bad = reading;
    const unsigned sum = static_cast<unsigned>(std::strtoul(reading.substr(star + 1, 2).c_str(), nullptr, 16));
    char digits[3];
    // XOR with a nonzero value always changes the sum: 03 becomes 59.
    std::snprintf(digits, sizeof digits, "%02X", (sum ^ 0x5A) & 0xFF);
    bad[star + 1] = digits[0];
    bad[star + 2] = digits[1];
    return bad;
}

// Removes these bytes throughout, so a marker reading of several lines becomes one. The other
// kinds keep their CR.
std::string WithoutEndBytes(DeviceKind kind, const std::string& reading) {
    std::string kept;
    for (char c : reading)
        if (c != '\n' && !(kind == DeviceKind::TruPulse && c == '\r'))
            kept.push_back(c);
    return kept;
}

} // namespace simdevice
