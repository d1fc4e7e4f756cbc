// What the voice says for a value or a pair of offsets: the pieces of the voice base in order, with
// the 1-second pause between two offsets. The rules depend on the system's language name in English
// ("English", "Russian", ...), not on the voice base in use: a language without a base of its own
// is spoken from the English base with the non-English rules (feet with inches, the unit after the
// whole number).
//
// Unit kinds: 0 metres (with centimetres), 1 and 2 feet (with inches, or decimal feet in English),
// 3 kilometres, 4 miles (with tenths, or whole units only).
#pragma once

#include <string>
#include <vector>

namespace voice {

inline constexpr int kPause = -1; // one second of silence

// Sub-units per unit for a job: 100, 12, 10 or 0.
double SubUnitFactor(const std::wstring& language, int unitKind, bool wholeUnits);

// The pieces of a value v >= 0 (nothing for a negative or non-finite value).
std::vector<int> ValueSpeech(const std::wstring& language, int unitKind, double value, bool wholeUnits);

// The lead-in, then each offset that is not 0 with its direction word (east/west and north/south,
// or right/left and in/out when `relative`) and its value, the pause between the two.
std::vector<int> OffsetsSpeech(const std::wstring& language, int unitKind, double offset1, double offset2,
                               bool relative, bool wholeUnits);

} // namespace voice
