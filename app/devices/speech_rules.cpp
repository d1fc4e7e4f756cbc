/*
 * Turns a measured value, or a pair of offsets, into a list of voice piece numbers. A value is
 * split into a whole part and sub-units, carried or rounded, checked against the range of number
 * pieces, and then given its unit pieces by language and unit kind. OffsetsSpeech uses the same
 * split to find offsets that round to nothing, then lets ValueSpeech speak the absolute value
 * after a direction word. A number is its own piece number, and a unit's piece is its first piece
 * plus the form, 0 to 2.
 */
#include "app/devices/speech_rules.h"

#include "app/devices/voice_base.h"

#include <cmath>

namespace voice {

namespace {

struct Split {
    long long whole = 0;
    long long sub = 0;
};

// The whole part, and the fraction in sub-units taken to the nearest whole number, halves up.
Split SplitValue(double v, double factor) {
    const double whole = std::trunc(v);
    // The fraction can round up to a full unit: 2.996 with factor 100 gives 2 and 100, which the
    // caller has to carry. A factor of 0 gives sub 0.
    return {static_cast<long long>(whole), static_cast<long long>(std::floor((v - whole) * factor + 0.5))};
}

// 0 singular, 1 the form after 2 to 4, 2 plural.
int NumberForm(const std::wstring& language, long long n) {
    // In Russian 21 is singular but 11 is not; elsewhere 1 alone is.
    if (n == 1 || (language == L"Russian" && n % 10 == 1 && n % 100 != 11))
        return 0;
    const long long last = n % 10, lastTwo = n % 100;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return 1;
    return 2;
}

// The first piece of the unit and of its sub-unit for a unit kind; -1 where there is none.
bool UnitPieces(int unitKind, int& unit, int& subUnit) {
    switch (unitKind) {
    case 0:
        unit = kMetre, subUnit = kCentimetre;
        return true;
    case 1:
    case 2:
        unit = kFoot, subUnit = kInch;
        return true;
    case 3:
        unit = kKilometre, subUnit = -1;
        return true;
    case 4:
        unit = kMile, subUnit = -1;
        return true;
    default:
        return false;
    }
}

bool IsLong(int unitKind) {
    return unitKind == 3 || unitKind == 4;
}

// The number pieces end at 100: a number above it cannot be said.
bool Sayable(long long n) {
    return n >= 0 && n <= 100;
}

} // namespace

double SubUnitFactor(const std::wstring& language, int unitKind, bool wholeUnits) {
    switch (unitKind) {
    case 0:
        return 100;
    case 1:
    case 2:
        // English feet are split in hundredths, to be spoken as decimals, not inches.
        return language == L"English" ? 100 : 12;
    case 3:
    case 4:
        return wholeUnits ? 0 : 10;
    default:
        return 0;
    }
}

std::vector<int> ValueSpeech(const std::wstring& language, int unitKind, double value, bool wholeUnits) {
    std::vector<int> said;
    int unit = -1, subUnit = -1;
    // The upper bound keeps the later casts to long long in range.
    if (!std::isfinite(value) || value < 0 || value >= 1e15 || !UnitPieces(unitKind, unit, subUnit))
        return said;
    const double factor = SubUnitFactor(language, unitKind, wholeUnits);
    Split s = SplitValue(value, factor);
    const bool english = language == L"English";
    // Whole units round up from one unit on: 2.5 becomes 3. Below one the sub-units stay, so 0.7 m
    // is still spoken as 70 centimetres.
    if (s.whole != 0 && value - std::trunc(value) >= 0.5 && wholeUnits)
        ++s.whole;
    else if (s.sub == static_cast<long long>(factor) && factor != 0 && !wholeUnits)
        s.sub = 0, ++s.whole;
    if (!Sayable(s.whole) || !Sayable(s.sub))
        return said;
    const auto form = [&](long long n) { return NumberForm(language, n); };

    if (IsLong(unitKind) && !wholeUnits) {
        said.push_back(static_cast<int>(s.whole));
        int unitForm = form(s.whole);
        if (s.sub != 0) {
            said.push_back(kPoint);
            said.push_back(static_cast<int>(s.sub));
            // With tenths the form no longer follows the number: 0.5 takes the singular, 2.5 the
            // plural, while an even 3 keeps form 1.
            unitForm = s.whole == 0 ? 0 : 2;
        }
        said.push_back(unit + unitForm);
        return said;
    }
    if (s.whole != 0) {
        said.push_back(static_cast<int>(s.whole));
        // English holds the unit back until the fraction is known: 3 feet gets it below, 3.25 feet
        // after the decimals.
        if (!english || wholeUnits)
            said.push_back(unit + form(s.whole));
        if (wholeUnits)
            return said;
    }
    if (s.sub == 0) {
        if (english && s.whole != 0)
            said.push_back(unit + form(s.whole));
        return said;
    }
    if (english && unit == kFoot) {
        // Decimal feet to two places.
        said.push_back(kPoint);
        // Without the zero, 3.05 would be spoken as 3.5.
        if (s.sub < 10)
            said.push_back(0);
        said.push_back(static_cast<int>(s.sub));
        said.push_back(s.whole == 0 ? kFoot : kFoot + 2);
        return said;
    }
    said.push_back(static_cast<int>(s.sub));
    if (subUnit >= 0)
        said.push_back(subUnit + form(s.sub));
    return said;
}

std::vector<int> OffsetsSpeech(const std::wstring& language, int unitKind, double offset1, double offset2,
                               bool relative, bool wholeUnits) {
    std::vector<int> said{kLeadIn};
    const double factor = SubUnitFactor(language, unitKind, wholeUnits);
    const auto one = [&](double offset, int positive, int negative) {
        const double a = std::fabs(offset);
        if (!std::isfinite(a) || a >= 1e15)
            return;
        const Split s = SplitValue(a, factor);
        // An offset that rounds to nothing, such as 0.004 m, gets no direction word.
        if (s.whole == 0 && s.sub == 0)
            return;
        said.push_back(offset < 0 ? negative : positive);
        const std::vector<int> value = ValueSpeech(language, unitKind, a, wholeUnits);
        said.insert(said.end(), value.begin(), value.end());
    };
    one(offset1, relative ? kRight : kEast, relative ? kLeft : kWest);
    said.push_back(kPause);
    one(offset2, relative ? kIn : kNorth, relative ? kOut : kSouth);
    return said;
}

} // namespace voice
