/*
 * Builds the text of NMEA-style sentences on top of one printf-like helper, Format. FinishSentence
 * frames a body and adds its checksum, while latitude and longitude share one routine that works
 * in integers. No state is kept between calls.
 */
#include "tools/simreceiver/nmea_sentence.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace simreceiver {

unsigned char NmeaChecksum(std::string_view body) {
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

std::string FinishSentence(std::string_view body) {
    return Format("$%.*s*%02X\r\n", static_cast<int>(body.size()), body.data(), NmeaChecksum(body));
}

namespace {

std::string FormatAngle(double degrees, int degreeDigits, char positive, char negative) {
    const char hemisphere = degrees < 0 ? negative : positive;
    // Work in millionths of a minute so that 59.9999996' becomes the next whole degree, not "60.000000".
    const long long micro = std::llround(std::fabs(degrees) * 60.0 * 1e6);
    // For 46.0512345 degrees, `micro` is 2763074070: 46 whole degrees and 3074070 left, printed as
    // "4603.074070".
    const long long wholeDegrees = micro / 60000000LL;
    const long long minuteMicro = micro % 60000000LL;
    return Format("%0*lld%02lld.%06lld,%c", degreeDigits, wholeDegrees, minuteMicro / 1000000LL,
                  minuteMicro % 1000000LL, hemisphere);
}

} // namespace

std::string FormatLatitude(double degrees) {
    return FormatAngle(degrees, 2, 'N', 'S');
}

std::string FormatLongitude(double degrees) {
    return FormatAngle(degrees, 3, 'E', 'W');
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It uses up its argument list, hence the copy for it; the
    // second pass writes, with the terminator going into the string's own closing null.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

} // namespace simreceiver
