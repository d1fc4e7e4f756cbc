/*
 * Converts an angle in degrees to the text of a latitude or longitude edit and back. Reading runs
 * a Scanner over the text: ScanNumbers takes the three numbers with their signs, ScanDms checks
 * the limits and joins them into one angle, and ApplyLetter turns the hemisphere letter into the
 * angle's sign. The two parsers differ in where they find that letter, while ScanGeoEditFields
 * stops at the raw numbers and letter. All of them work on local values and write the caller's
 * variable once the whole read has succeeded.
 */
#include "app/forms/geo_coordinate_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <string>

namespace {

// A cursor over the text that scans the way the C library's wide scanf reads "%d", "%lf", a blank
// (any white space, also none) and a literal character, with the C locale's decimal point.
class Scanner {
public:
    // The scanner keeps a reference, so the string must outlive it; a temporary passed here would
    // dangle.
    explicit Scanner(const std::wstring& text) : m_text(text) {}

    void Blanks() {
        while (m_pos < m_text.size() && std::iswspace(static_cast<wint_t>(m_text[m_pos])))
            ++m_pos;
    }
    // Skips no blanks itself, so a sign must directly follow its number: "45°" reads, "45 °" does
    // not. A mismatch leaves the cursor where it was.
    bool Literal(wchar_t c) {
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }
    bool Integer(long long& value) {
        Blanks();
        std::string digits = Sign();
        while (m_pos < m_text.size() && m_text[m_pos] >= L'0' && m_text[m_pos] <= L'9')
            digits += static_cast<char>(m_text[m_pos++]);
        if (digits.empty() || digits == "-" || digits == "+")
            return false;
        // std::from_chars accepts a leading minus but not a plus.
        if (digits[0] == '+')
            digits.erase(0, 1);
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // On overflow from_chars leaves value unmodified, so without this a thirty-digit number
        // would pass as the caller's initial 0.
        if (result.ec == std::errc::result_out_of_range)
            value = digits[0] == '-' ? -(1LL << 62) : (1LL << 62); // out of every range checked
        return true;
    }
    bool Real(double& value) {
        Blanks();
        std::string number = Sign();
        bool digits = false;
        while (m_pos < m_text.size() && m_text[m_pos] >= L'0' && m_text[m_pos] <= L'9') {
            number += static_cast<char>(m_text[m_pos++]);
            digits = true;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == L'.') {
            number += static_cast<char>(m_text[m_pos++]);
            while (m_pos < m_text.size() && m_text[m_pos] >= L'0' && m_text[m_pos] <= L'9') {
                number += static_cast<char>(m_text[m_pos++]);
                digits = true;
            }
        }
        // One digit on either side of the point is enough: "5." and ".5" read, while "." and "-"
        // do not.
        if (!digits)
            return false;
        const size_t start = number[0] == '+' ? 1 : 0;
        return std::from_chars(number.data() + start, number.data() + number.size(), value).ec == std::errc();
    }
    bool Character(wchar_t& c) {
        Blanks();
        if (m_pos >= m_text.size())
            return false;
        c = m_text[m_pos++];
        return true;
    }

private:
    std::string Sign() {
        if (m_pos < m_text.size() && (m_text[m_pos] == L'-' || m_text[m_pos] == L'+'))
            return std::string(1, static_cast<char>(m_text[m_pos++]));
        return {};
    }

    const std::wstring& m_text;
    size_t m_pos = 0;
};

// Degrees, "°", minutes, "'", seconds and '"', within their limits, as an angle in degrees (above
// 180 reduced by 360). Degrees and minutes compare as unsigned numbers: a negative one fails. A
// latitude (maxAngle 90) above the pole fails too.
bool ScanNumbers(Scanner& scan, long long& degrees, long long& minutes, double& seconds) {
    scan.Blanks();
    if (!scan.Integer(degrees) || !scan.Literal(L'\u00B0'))
        return false;
    scan.Blanks();
    if (!scan.Integer(minutes) || !scan.Literal(L'\''))
        return false;
    scan.Blanks();
    return scan.Real(seconds) && scan.Literal(L'"');
}

bool ScanDms(Scanner& scan, double& angle, double maxAngle) {
    long long degrees = 0, minutes = 0;
    double seconds = 0;
    if (!ScanNumbers(scan, degrees, minutes, seconds))
        return false;
    if (static_cast<unsigned long long>(degrees) > 180 || static_cast<unsigned long long>(minutes) > 59 ||
        !(seconds >= 0.0 && seconds < 60.0))
        return false;
    angle = static_cast<double>(degrees) + static_cast<double>(minutes) / 60.0 + seconds / 3600.0;
    if (angle > maxAngle)
        return false;
    // Degrees stop at 180, so it takes minutes or seconds to get here: 180° 30' 0" gives 180.5 and
    // becomes -179.5, which ApplyLetter turns into 179.5 for a W.
    if (angle > 180.0)
        angle -= 360.0;
    return true;
}

// A latitude's letters allow no more than 90 degrees.
double MaxAngle(wchar_t positiveLetter, wchar_t negativeLetter) {
    // The limits in ScanDms keep an angle below 181, so 360 rejects nothing.
    return positiveLetter == L'N' && negativeLetter == L'S' ? 90.0 : 360.0;
}

bool ApplyLetter(wchar_t letter, double& angle, wchar_t positiveLetter, wchar_t negativeLetter) {
    // The letter in the text may be lower case; the two letters passed in must be capitals to
    // match.
    letter = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(letter)));
    if (letter == negativeLetter) {
        angle = -angle;
        return true;
    }
    return letter == positiveLetter;
}

} // namespace

std::wstring FormatGeoCoordinate(double angle, wchar_t positiveLetter, wchar_t negativeLetter) {
    if (angle > 180.0)
        angle -= 360.0;
    wchar_t letter = positiveLetter;
    if (angle < 0.0) {
        angle = -angle;
        letter = negativeLetter;
    }
    // One degree is 3600 * 100000 = 360000000 units of 1e-5 s; t is the rounded total in seconds.
    // For 45.5 degrees t is 163800 and r is 1800, which splits into 45 degrees, 30 minutes and 0
    // seconds.
    const double t = std::floor(angle * 360000000.0 + 0.5) * 0.00001;
    const double r = std::fmod(t, 3600.0);
    const double seconds = std::fmod(r, 60.0);
    const int minutes = static_cast<int>(r / 60.0);
    const int degrees = static_cast<int>(t / 3600.0);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%d|%02d|%02.05lf", degrees, minutes, seconds);
    const std::string text(numbers);
    const size_t bar1 = text.find('|'), bar2 = text.find('|', bar1 + 1);
    auto wide = [](const std::string& s) { return std::wstring(s.begin(), s.end()); };
    // CGeoEdit::RangeOf counts on this layout: one blank in front and one after each of the three
    // signs. Changing it shifts the fields there.
    std::wstring out = L" " + wide(text.substr(0, bar1)) + L"\u00B0 " + wide(text.substr(bar1 + 1, bar2 - bar1 - 1)) +
                       L"' " + wide(text.substr(bar2 + 1)) + L"\" ";
    out += letter;
    return out;
}

bool ParseGeoEditText(const std::wstring& text, double& angle, wchar_t positiveLetter, wchar_t negativeLetter) {
    // The cut comes before the trimming, so leading blanks count towards the 31 characters. The
    // longest formatted text, such as " 179° 59' 59.99999\" W", has 21.
    std::wstring s = text.substr(0, 31);
    const size_t first = s.find_first_not_of(L" \t\r\n\v\f");
    if (first == std::wstring::npos)
        return false;
    s = s.substr(first, s.find_last_not_of(L" \t\r\n\v\f") - first + 1);
    if (s.size() < 2)
        return false;
    // A leading minus selects the negative letter: "-0° 30' 0\"" scans as 0.5 and ends as -0.5,
    // while "-5°" fails the degree limit.
    const wchar_t letter = s[0] >= L'0' && s[0] <= L'9' ? s.back() : negativeLetter;
    Scanner scan(s);
    double value = 0;
    if (!ScanDms(scan, value, MaxAngle(positiveLetter, negativeLetter)) ||
        !ApplyLetter(letter, value, positiveLetter, negativeLetter))
        return false;
    angle = value;
    return true;
}

int ParseLatLonText(const std::wstring& text, double& angle, wchar_t positiveLetter, wchar_t negativeLetter, int dms) {
    if (dms != 1)
        return 0;
    Scanner scan(text);
    double value = 0;
    wchar_t letter = 0;
    // Here the letter is the first character after the seconds sign that is not blank; text behind
    // it is ignored.
    if (!ScanDms(scan, value, MaxAngle(positiveLetter, negativeLetter)) || !scan.Character(letter) ||
        !ApplyLetter(letter, value, positiveLetter, negativeLetter))
        return 0;
    angle = value;
    return 1;
}

bool ScanGeoEditFields(const std::wstring& text, GeoEditFields& fields) {
    Scanner scan(text);
    GeoEditFields f;
    // Values beyond the limits, such as 75 minutes, still read, but a text without its letter
    // fails and leaves fields as it was.
    if (!ScanNumbers(scan, f.degrees, f.minutes, f.seconds) || !scan.Character(f.letter))
        return false;
    fields = f;
    return true;
}
