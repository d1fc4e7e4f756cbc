/*
 * Checks, table by table, how a value, a unit kind and a language become a list of piece numbers,
 * and how a piece number becomes a file name. Nothing is played and no voice base is read: the
 * tests call functions of namespace voice directly and compare what they return. The expected
 * lists hold plain numbers rather than named constants, except for the pause, so a renumbering of
 * the pieces shows up here.
 */
#include "app/devices/speech_rules.h"
#include "app/devices/voice_base.h"

#include <gtest/gtest.h>

namespace {

using voice::kPause;

// One call of ValueSpeech and its result. An empty said means that the value must stay silent, and
// label is printed when the row fails.
struct ValueCase {
    const wchar_t* language;
    int unit;
    double value;
    bool wholeUnits;
    std::vector<int> said;
    const char* label;
};

// The fraction is turned into sub-units, rounded, and carried when it fills a whole unit. 3.05 ft
// leaves 0.05, which is 5 hundredths in English but 0.05 * 12 = 0.6 inch, so 1 inch, in German.
// 2.97 miles has 9.7 tenths, which round to 10 and make it 3.
TEST(SpeechRules, values_are_said_by_language_unit_and_whole_units_flag) {
    // Pieces: numbers 0-100, km 108-110, mile 111-113, point 114, metre 124-126, cm 127-129,
    // foot 130-132, inch 133-135 (singular, after 2 to 4, plural).
    const ValueCase cases[] = {
        {L"Russian", 0, 1.25, false, {1, 124, 25, 129}, "Russian metres: unit after the whole number"},
        {L"English", 0, 1.25, false, {1, 25, 129}, "English metres: no unit word before the centimetres"},
        {L"English", 1, 3.05, false, {3, 114, 0, 5, 132}, "English decimal feet with the zero"},
        {L"German", 1, 3.05, false, {3, 131, 1, 133}, "German feet and inches, 0.6 inch rounds up"},
        {L"Spanish", 1, 3.05, false, {3, 131, 1, 133}, "other languages take the non-English rules"},
        {L"English", 2, 0.5, false, {114, 50, 130}, "less than a foot: singular foot"},
        {L"English", 3, 2.5, false, {2, 114, 5, 110}, "kilometres with tenths"},
        {L"English", 3, 0.5, false, {0, 114, 5, 108}, "under one kilometre: singular"},
        {L"English", 3, 0, false, {0, 110}, "zero kilometres is said"},
        {L"English", 3, 150, false, {}, "over 100 km nothing"},
        {L"English", 4, 2.97, false, {3, 112}, "ten tenths carry into a whole mile"},
        {L"English", 3, 7.4, true, {7, 110}, "whole kilometres"},
        {L"English", 0, 3.6, true, {4, 125}, "whole metres round half up"},
        {L"English", 0, 0.25, true, {25, 129}, "under a metre the centimetres stay"},
        {L"English", 0, 2.999, false, {3, 125}, "a hundred centimetres carry into the metres"},
        {L"English", 0, 21, false, {21, 126}, "English 21: plural"},
        {L"Russian", 0, 21, false, {21, 124}, "Russian 21: singular"},
        {L"Russian", 0, 11, false, {11, 126}, "Russian 11: plural"},
        {L"Russian", 0, 22, false, {22, 125}, "Russian 22: form after 2 to 4"},
        {L"Russian", 0, 12, false, {12, 126}, "Russian 12: plural"},
        {L"Russian", 0, 0.03, false, {3, 128}, "centimetres take the forms too"},
        {L"English", 0, 0, false, {}, "0 m nothing"},
        {L"English", 1, 0, false, {}, "0 ft nothing"},
        {L"English", 0, 0.004, false, {}, "under half a centimetre nothing"},
        {L"English", 0, 101, false, {}, "no number piece above 100"},
        {L"English", 0, -1, false, {}, "negative"},
        {L"English", 0, std::numeric_limits<double>::quiet_NaN(), false, {}, "not a number"},
        {L"English", 7, 5, false, {}, "unknown unit kind"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
    for (const ValueCase& c : cases)
        EXPECT_EQ(voice::ValueSpeech(c.language, c.unit, c.value, c.wholeUnits), c.said) << c.label;
}

// The sign picks the direction piece: -2 gives 117 and 4 gives 116 for the first offset, 3 gives
// 118 and -1 gives 119 for the second. Relative offsets use another set, here 120, 121 and 123. An
// offset that rounds to nothing, such as 0.004 m, loses its direction piece too, but the lead-in
// and the pause stay even when both sides are silent.
TEST(SpeechRules, offsets_say_the_lead_in_then_each_non_zero_offset_around_the_pause) {
    struct Case {
        double o1, o2;
        bool relative;
        std::vector<int> said;
    } cases[] = {
        {-2, 0, false, {115, 117, 2, 125, kPause}},
        {0, 3, false, {115, kPause, 118, 3, 125}},
        {4, -1, false, {115, 116, 4, 125, kPause, 119, 1, 124}},
        {1.5, -0.3, true, {115, 120, 1, 50, 129, kPause, 123, 30, 129}},
        {-0.2, 0.004, true, {115, 121, 20, 129, kPause}},
        {0, 0, false, {115, kPause}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voice::OffsetsSpeech(L"English", 0, c.o1, c.o2, c.relative, false), c.said) << c.o1 << " " << c.o2;
}

// The factor is how many sub-units make one unit. Feet show the language rule: 100 in English, 12
// in French. A result of 0 stands for no sub-unit, as with whole miles or an unknown unit kind.
TEST(SpeechRules, sub_unit_factors_follow_language_and_flag) {
    EXPECT_EQ(voice::SubUnitFactor(L"English", 0, false), 100);
    EXPECT_EQ(voice::SubUnitFactor(L"English", 1, false), 100);
    EXPECT_EQ(voice::SubUnitFactor(L"French", 2, false), 12);
    EXPECT_EQ(voice::SubUnitFactor(L"English", 3, false), 10);
    EXPECT_EQ(voice::SubUnitFactor(L"English", 4, true), 0);
    EXPECT_EQ(voice::SubUnitFactor(L"English", 5, false), 0);
}

// Pieces 101 and 107 share one name, so a name does not always identify its piece. 136 is one past
// the last piece and gives an empty name.
TEST(VoiceBase, pieces_are_played_from_the_names_of_the_table) {
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"0.wav"},
        {100, L"100.wav"},
        {101, L"indexText.wav"},
        {107, L"indexText.wav"},
        {108, L"kilometer.wav"},
        {109, L"kilometersv.wav"},
        {110, L"kilometers.wav"},
        {112, L"milesv.wav"},
        {114, L"dot.wav"},
        {115, L"nil.wav"},
        {117, L"west.wav"},
        {123, L"out.wav"},
        {126, L"meters.wav"},
        {127, L"centimeter.wav"},
        {131, L"feetv.wav"},
        {135, L"inches.wav"},
        {136, L""},
    };
    for (const auto& [piece, name] : cases)
        EXPECT_EQ(voice::PieceFileName(piece), name) << piece;
}

} // namespace
