#include "app/receiver/nmea_fields.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Upper-case hexadecimal only, as the receiver writes it; -1 otherwise.
int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The minute divisor as the receiver's arithmetic has it.
constexpr double kMinute = 0.016666666666666666;
} // namespace

void NmeaCursor::SkipField() {
    while (!AtEnd() && Peek() != ',')
        ++pos_;
    Skip();
}

int NmeaCursor::ReadUnsigned(int n) {
    int value = 0;
    for (int i = 0; i < n && IsDigit(Peek()); ++i, ++pos_)
        value = value * 10 + (Peek() - '0');
    return value;
}

int NmeaCursor::ReadSigned() {
    // Saturates well inside int, so that a satellite number's offset cannot overflow.
    constexpr long long kLimit = 999999999;
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
        negative = Peek() == '-';
        ++pos_;
    }
    long long value = 0;
    for (; IsDigit(Peek()); ++pos_)
        if (value <= kLimit)
            value = value * 10 + (Peek() - '0');
    if (value > kLimit)
        value = kLimit;
    return static_cast<int>(negative ? -value : value);
}

double NmeaCursor::ReadFixed(int n, int m) {
    double value = ReadUnsigned(n);
    if (Peek() == '.') {
        ++pos_;
        double scale = 0.1;
        for (int i = 0; i < m && IsDigit(Peek()); ++i, ++pos_, scale *= 0.1)
            value += (Peek() - '0') * scale;
    }
    return value;
}

double NmeaCursor::ReadDecimal() {
    double value = ReadSigned();
    if (Peek() == '.') {
        ++pos_;
        double scale = 0.1;
        for (; IsDigit(Peek()); ++pos_, scale *= 0.1)
            value += (Peek() - '0') * scale;
    }
    return value;
}

double NmeaCursor::ReadSign(char negative, char positive) {
    const char c = Peek();
    if (c == negative && c != '\0') {
        ++pos_;
        return -1.0;
    }
    if (c == positive && c != '\0')
        ++pos_;
    return 1.0;
}

double NmeaCursor::ReadSignedFixed(int n, int m) {
    const double sign = ReadSign('-', '+');
    return sign * ReadFixed(n, m);
}

double NmeaCursor::ReadTimeOfDay() {
    const int hours = ReadUnsigned(2);
    const int minutes = ReadUnsigned(2);
    return (hours * 60 + minutes) * 60 + ReadFixed(2, 3);
}

double NmeaCursor::ReadAngle(int degreeDigits, bool full, char negative, char positive) {
    const int degrees = ReadUnsigned(degreeDigits);
    double minutes;
    if (full) {
        minutes = ReadSigned();
        if (Peek() == '.')
            minutes += ReadDecimal();
    } else {
        minutes = ReadFixed(2, 6);
        // Receivers that send more than six decimals of minutes: the extra digits are dropped,
        // so the hemisphere letter and every later field stay in step.
        while (IsDigit(Peek()))
            ++pos_;
    }
    double value = degrees + minutes * kMinute;
    if (Peek() == ',') {
        ++pos_;
        value *= ReadSign(negative, positive);
    }
    return value;
}

double NmeaCursor::ReadLatitude() {
    return ReadAngle(2, false, 'S', 'N');
}
double NmeaCursor::ReadLatitudeFull() {
    return ReadAngle(2, true, 'S', 'N');
}
double NmeaCursor::ReadLongitude() {
    return ReadAngle(3, false, 'W', 'E');
}
double NmeaCursor::ReadLongitudeFull() {
    return ReadAngle(3, true, 'W', 'E');
}

std::string_view NmeaCursor::FieldView() {
    const std::size_t start = pos_;
    while (!AtEnd()) {
        const char c = Peek();
        if (c == ',' || c == '*' || c == '\r' || c == '\n')
            break;
        ++pos_;
    }
    return text_.substr(start, pos_ - start);
}

std::size_t NmeaCursor::ReadField(char* buffer, std::size_t size) {
    const std::string_view field = FieldView();
    if (size == 0)
        return 0;
    const std::size_t kept = field.size() < size - 1 ? field.size() : size - 1;
    field.copy(buffer, kept);
    buffer[kept] = '\0';
    return kept;
}

double NmeaCursor::ReadDouble() {
    while (Peek() == ' ' || Peek() == '\t')
        ++pos_;
    std::size_t start = pos_;
    if (Peek() == '+')
        start = ++pos_;
    double value = 0;
    const char* first = text_.data() + start;
    const auto [end, ec] = std::from_chars(first, text_.data() + text_.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Taken whole, as the C library would; the value saturates.
        value = (*first == '-') ? -HUGE_VAL : HUGE_VAL;
    } else if (ec != std::errc()) {
        return 0;
    }
    pos_ = static_cast<std::size_t>(end - text_.data());
    return value;
}

int NmeaCursor::ReadInt() {
    while (Peek() == ' ' || Peek() == '\t')
        ++pos_;
    return ReadSigned();
}

unsigned NmeaChecksumOf(std::string_view body) {
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

bool CheckNmeaChecksum(std::string_view sentence) {
    const std::size_t n = sentence.size();
    if (n < 5 || sentence[n - 5] != '*')
        return true;
    const int high = HexValue(sentence[n - 4]);
    const int low = HexValue(sentence[n - 3]);
    if (high < 0 || low < 0)
        return false;
    return static_cast<unsigned>(high * 16 + low) == NmeaChecksumOf(sentence.substr(1, n - 6));
}
