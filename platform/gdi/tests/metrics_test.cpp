/*
 * Checks the conversions from point sizes to pixels against results worked out by hand, chiefly
 * where rounding decides them.
 */
#include "platform/gdi/gdi_objects.h"

#include <gtest/gtest.h>

namespace {

// The exact products are whole numbers, such as 9.75 * 192 / 72 = 26, so a float result slightly
// too low must still reach them.
TEST(PointsToPixels, matches_the_shell_rounding_at_both_densities) {
    struct Row {
        float points;
        int dpi;
        int pixels;
    } rows[] = {
        {9.75f, 192, 26}, {15.0f, 192, 40}, {12.0f, 192, 32}, {9.75f, 96, 13},
        {15.0f, 96, 20},  {5.25f, 192, 14}, {10.5f, 192, 28}, {0.0f, 192, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(gdi::PointsToPixels(r.points, r.dpi), r.pixels) << r.points << " pt at " << r.dpi;
}

TEST(MulDiv, rounds_halves_away_from_zero) {
    // 7 * -2 / 4 is -3.5 and goes to -4.
    struct Row {
        int a, b, c, result;
    } rows[] = {{8, 192, 72, 21}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {5, 3, 4, 4}, {1, 1, 0, -1}, {7, -2, 4, -4}};
    for (const Row& r : rows)
        EXPECT_EQ(gdi::MulDiv(r.a, r.b, r.c), r.result) << r.a << "*" << r.b << "/" << r.c;
}

TEST(Font, point_font_height_is_the_negative_character_height) {
    // 80 * 192 / 720 is 21.33 and 80 * 96 / 720 is 10.67, hence 21 and 11.
    EXPECT_EQ(gdi::Font::FromTenthPoints(80, L"MS Shell Dlg", 192).height, -21);
    EXPECT_EQ(gdi::Font::FromTenthPoints(80, L"MS Shell Dlg", 96).height, -11);
    EXPECT_EQ(gdi::Font::FromTenthPoints(975, L"Arial", 192, 700).weight, 700);
}

} // namespace
