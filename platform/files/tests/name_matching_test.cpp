/*
 * Table tests for the pure name rules: wildcard matching, case folding and the splitting of device
 * paths. None of them touches the file system, so no device root is set up.
 */
#include "platform/files/name_matching.h"

#include <gtest/gtest.h>

namespace {

// A star stands for any run of characters, even none, while a question mark takes exactly one:
// "job?.csv" accepts "JOB1.csv" but neither "job12.csv" nor "job.csv". The pattern must cover the
// whole name, so "*.geo" refuses "geoid.geoX".
TEST(MatchesWildcard, matches_as_the_device_listing_does) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*.geo", L"Geoid1.geo", true},
        {L"*.geo", L"geoid2.GEO", true},
        {L"*.geo", L"geoid.geoX", false},
        {L"*.*", L"README", true}, // "*.*" also lists names without a dot
        {L"*.*", L"a.b.c", true},
        {L"job?.csv", L"JOB1.csv", true},
        {L"job?.csv", L"job12.csv", false},
        {L"job?.csv", L"job.csv", false},
        {L"*", L"", true},
        {L"a*b*c", L"aXXbYYc", true},
        {L"a*b*c", L"aXXbYY", false},
        {L"Storage Card*", L"storage card2", true},
        {L"Storage Card*", L"Storage", false},
        {L"\u010Des\u030C*", L"\u010CES\u030C.txt", true},     // Latin Extended-A folds too
        {L"\u0434\u0430*", L"\u0414\u0410\u0422\u0410", true}, // Cyrillic
    };
    for (const auto& c : cases)
        EXPECT_EQ(files::MatchesWildcard(c.pattern, c.name), c.matches)
            << testing::PrintToString(std::wstring(c.pattern)) << " vs "
            << testing::PrintToString(std::wstring(c.name));
}

// Two names count as the same when their folded forms are equal, so each row folds both sides.
// U+00F7 and U+00D7 lie 32 apart, just like é and É, so a plain offset over the Latin-1 range
// would wrongly pair them.
TEST(FoldCase, folds_letters_the_device_treats_as_one_and_keeps_the_rest) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } cases[] = {
        {L"My Documents", L"MY DOCUMENTS", true},
        {L"\u00e9t\u00e9", L"\u00c9T\u00c9", true},           // Latin-1
        {L"\u0159\u017e\u016f", L"\u0158\u017d\u016e", true}, // ř ž ů, both parities of Latin Extended-A
        {L"\u013a", L"\u0139", true},                         // ĺ: the odd-upper stretch
        {L"\u00f7", L"\u00d7", false},                        // ÷ and × are no case pair
        {L"a_b", L"A-B", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files::FoldCase(c.a) == files::FoldCase(c.b), c.same) << testing::PrintToString(std::wstring(c.a));
}

TEST(SplitDevicePath, splits_on_both_separators_and_refuses_parent_steps) {
    std::vector<std::wstring> parts;
    // Doubled separators and the "." step leave no part behind.
    ASSERT_TRUE(files::SplitDevicePath(L"\\My Documents//Brenlow\\.\\gpx.gpx", parts));
    EXPECT_EQ(parts, (std::vector<std::wstring>{L"My Documents", L"Brenlow", L"gpx.gpx"}));
    // A device name with a colon becomes an entry of the "Devices" folder without it. The vector
    // is reused, so the call must replace the earlier parts and not add to them.
    ASSERT_TRUE(files::SplitDevicePath(L"CPS1:", parts));
    EXPECT_EQ(parts, (std::vector<std::wstring>{L"Devices", L"CPS1"}));
    EXPECT_FALSE(files::SplitDevicePath(L"a\\..\\b", parts));
}

} // namespace
