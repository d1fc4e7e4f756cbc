#include "app/receiver/nmea_fields.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Either case: the maker's receivers write upper case, others lower; -1 for anything else.
int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsFieldEnd(char c) {
    return c == ',' || c == '*' || c == '\r' || c == '\n' || c == '\0';
}

// The minute divisor as the receiver's arithmetic has it.
constexpr double kMinute = 0.016666666666666666;
} // namespace

void NmeaCursor::SkipField() {
    while (!AtEnd() && Peek() != ',')
        ++pos_;
    Skip();
}

std::size_t NmeaCursor::DigitRun() const {
    std::size_t n = 0;
    while (IsDigit(Peek(n)))
        ++n;
    return n;
}

int NmeaCursor::ReadDigits(int n) {
    int value = 0;
    for (int i = 0; i < n && IsDigit(Peek()); ++i, ++pos_)
        value = value * 10 + (Peek() - '0');
    return value;
}

int NmeaCursor::ReadUnsigned() {
    // Saturates well inside int, so that a satellite number's offset cannot overflow.
    constexpr long long kLimit = 999999999;
    long long value = 0;
    for (; IsDigit(Peek()); ++pos_)
        if (value <= kLimit)
            value = value * 10 + (Peek() - '0');
    return static_cast<int>(value > kLimit ? kLimit : value);
}

int NmeaCursor::ReadSigned() {
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
        negative = Peek() == '-';
        ++pos_;
    }
    const int value = ReadUnsigned();
    return negative ? -value : value;
}

double NmeaCursor::ReadFixed() {
    // digits [ "." digits ]. Up to 15 significant digits the value is the exact integer of the
    // digits divided by an exact power of ten, which rounds once and so equals the exact
    // conversion; longer runs go to that conversion itself.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const std::size_t start = pos_;
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    for (; IsDigit(Peek()); ++pos_, ++digits)
        mantissa = mantissa * 10 + static_cast<unsigned>(Peek() - '0');
    if (Peek() == '.') {
        ++pos_;
        for (; IsDigit(Peek()); ++pos_, ++digits, ++fraction)
            mantissa = mantissa * 10 + static_cast<unsigned>(Peek() - '0');
    }
    if (digits <= 15)
        return static_cast<double>(mantissa) / kPowers[fraction];
    double value = 0;
    const auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range)
        return HUGE_VAL;
    return ec == std::errc() ? value : 0.0;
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

double NmeaCursor::ReadSignedFixed() {
    const double sign = ReadSign('-', '+');
    return sign * ReadFixed();
}

double NmeaCursor::ReadTimeOfDay() {
    const int hours = ReadDigits(2);
    const int minutes = ReadDigits(2);
    return (hours * 60 + minutes) * 60 + ReadFixed();
}

double NmeaCursor::ReadAngle(int degreeDigits, char negative, char positive) {
    // The degrees are told from the minutes only by position, so a field with more or fewer
    // integer digits would move the point by whole degrees: it fails instead, as do degrees or
    // minutes beyond their range. An empty field (no fix yet) reads 0.
    const std::size_t digits = DigitRun();
    if (digits != (IsFieldEnd(Peek()) ? 0 : static_cast<std::size_t>(degreeDigits) + 2))
        failed_ = true;
    const int degrees = ReadDigits(degreeDigits);
    const double minutes = ReadFixed();
    if (!IsFieldEnd(Peek()) || !(minutes < 60.0) || degrees + minutes * kMinute > (degreeDigits == 2 ? 90.0 : 180.0))
        failed_ = true;
    double value = degrees + minutes * kMinute;
    if (Peek() == ',') {
        ++pos_;
        value *= ReadSign(negative, positive);
    }
    return value;
}

double NmeaCursor::ReadLatitude() {
    return ReadAngle(2, 'S', 'N');
}
double NmeaCursor::ReadLongitude() {
    return ReadAngle(3, 'W', 'E');
}

std::string_view NmeaCursor::FieldView() {
    const std::size_t start = pos_;
    while (!IsFieldEnd(Peek()))
        ++pos_;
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
    std::string_view line = sentence;
    if (line.ends_with("\r\n"))
        line.remove_suffix(2);
    const std::size_t n = line.size();
    std::size_t star;
    if (line.starts_with('$') && line.find('\n') == std::string_view::npos && line.find('\r') == std::string_view::npos)
        star = line.rfind('*');
    else
        star = n >= 3 && line[n - 3] == '*' ? n - 3 : std::string_view::npos;
    if (star == std::string_view::npos)
        return true;
    if (star == 0 || n - star != 3)
        return false;
    const int high = HexValue(line[star + 1]);
    const int low = HexValue(line[star + 2]);
    if (high < 0 || low < 0)
        return false;
    return static_cast<unsigned>(high * 16 + low) == NmeaChecksumOf(line.substr(1, star - 1));
}
