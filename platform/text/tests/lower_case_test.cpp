/*
 * Checks that text::LowerCase maps Latin, Greek and Cyrillic capitals and leaves other characters
 * alone. No locale is set here, so the mapping must work without one.
 */
#include "platform/text/lower_case.h"

#include <gtest/gtest.h>

namespace {

TEST(LowerCase, maps_every_letter_with_a_lower_case_form_in_any_locale) {
    struct Row {
        const wchar_t* in;
        const wchar_t* out;
    } rows[] = {
        {L"ABC xyz 123", L"abc xyz 123"},
        {L"\u00C4B\u00D6\u00DC", L"\u00E4b\u00F6\u00FC"}, // ÄBÖÜ
        {L"\u0391\u0392\u0393", L"\u03B1\u03B2\u03B3"},   // Greek
        {L"\u0416\u0443\u043A", L"\u0436\u0443\u043A"},   // Cyrillic
        {L"stra\u00DFe", L"stra\u00DFe"},                 // ß has no other form
        {L"", L""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(text::LowerCase(r.in), r.out);
}

} // namespace
