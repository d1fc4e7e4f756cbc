/*
 * Checks the date and time text for the conversions x, X and c in the C locale. FormatCDateTime is
 * called with fixed rows; FormatLocaleDateTime follows the environment, so its test first works
 * out the locale's name and skips unless the C forms can be expected.
 */
#include "platform/text/date_time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DateTimeText, the_c_locale_gives_the_runtime_forms_not_glibcs) {
    struct Row {
        wchar_t conversion;
        text::DateTimeParts parts;
        const wchar_t* expected;
    } rows[] = {
        {L'x', {2024, 12, 31, 23, 59, 59}, L"12/31/24"},
        {L'X', {2024, 12, 31, 23, 59, 59}, L"23:59:59"},
        {L'c', {2024, 12, 31, 23, 59, 59}, L"12/31/24 23:59:59"},
        {L'c', {1900, 1, 1, 0, 0, 0}, L"01/01/00 00:00:00"},
        {L'x', {2005, 3, 7, 1, 2, 3}, L"03/07/05"},
        {L'd', {2005, 3, 7, 1, 2, 3}, L""},
    };
    // Only the last two digits of the year are written, so 1900 gives 00. The conversion d gives
    // empty text.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << char(r.conversion) << " " << r.parts.year);
        EXPECT_EQ(text::FormatCDateTime(r.conversion, r.parts), r.expected);
    }
}

TEST(DateTimeText, a_run_in_the_c_locale_shows_the_runtime_forms) {
    // The test runs with the environment's locale; the build machines have only C, C.UTF-8 and
    // POSIX, all of which give the runtime's forms.
    const char* all = std::getenv("LC_ALL");
    const char* time = std::getenv("LC_TIME");
    const char* lang = std::getenv("LANG");
    // The first variable that is set and not empty wins, in the POSIX order.
    const char* name = all && *all ? all : time && *time ? time : lang && *lang ? lang : "C";
    const std::string n = name;
    // Searching back from position 0 can match only at the start, so this is a prefix test.
    if (n != "C" && n != "POSIX" && n.rfind("C.", 0) != 0)
        GTEST_SKIP() << "locale " << n;
    EXPECT_EQ(text::FormatLocaleDateTime(L'c', {2024, 12, 31, 23, 59, 59}), L"12/31/24 23:59:59");
    EXPECT_EQ(text::FormatLocaleDateTime(L'x', {2024, 12, 31, 23, 59, 59}), L"12/31/24");
}

} // namespace
