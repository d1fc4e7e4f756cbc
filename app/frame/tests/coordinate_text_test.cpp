/*
 * Pins the exact results of the coordinate text and offset helpers and of the document's unit
 * conversions. Most tests pass literals to free functions, and one draws into a small bitmap and
 * reads pixels back. The last test shares state between calls: it sets unit indices on the
 * application object, and the document's next conversion must follow them.
 */
#include <gtest/gtest.h>

#include "app/frame/coordinate_text.h"
#include "app/frame/display_units.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/frame_fixture.h"
#include "platform/gdi/bitmap.h"

namespace {

TEST(FormatGeoAngle, hemisphere_padding_and_wrap) {
    struct Case {
        double degrees;
        wchar_t positive, negative;
        int format;
        std::wstring text;
    };
    // Longitudes past 180 wrap: 190 becomes 190 - 360 = -170 and prints as 170 W, while 180 itself
    // stays E. The sixth row splits 0.0512345 degrees into 3.07407 minutes, then 0.07407 minutes
    // into 4.4442 seconds.
    const Case cases[] = {
        {-12.5, L'N', L'S', 1, L"12\u00b030' 0.00000\"S"},
        {-12.5, L'N', L'S', 0, L"12.50000000\u00b0S"},
        {-2.5, L'N', L'S', 0, L" 2.50000000\u00b0S"},
        {190, L'E', L'W', 1, L"170\u00b000' 0.00000\"W"},
        {190, L'E', L'W', 0, L"170.00000000\u00b0W"},
        {180, L'E', L'W', 0, L"180.00000000\u00b0E"},
        {46.0512345, L'N', L'S', 1, L"46\u00b003' 4.44420\"N"},
        {10.9999999999, L'N', L'S', 1, L"11\u00b000' 0.00000\"N"},
        {5.25, L'E', L'W', 2, L" 5.25000000\u00b0E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGeoAngle(c.degrees, c.positive, c.negative, c.format), c.text) << c.degrees;
}

TEST(SplitDegrees, rounding_of_the_total_carries) {
    int d = -1, m = -1;
    double s = -1;
    // Plain truncation would give 10 degrees 59 minutes 59.9999996 seconds. The -1 start values
    // make an output that was never written fail.
    SplitDegrees(10.9999999999, d, m, s);
    EXPECT_EQ(d, 11);
    EXPECT_EQ(m, 0);
    EXPECT_NEAR(s, 0, 1e-9);
    SplitDegrees(1.5, d, m, s);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 30);
    EXPECT_NEAR(s, 0, 1e-9);
}

TEST(FormatDirectedDistance, letters_and_signs) {
    EXPECT_EQ(FormatDirectedDistance(-3.25, L'E', L'W'), L"W 3.250");
    EXPECT_EQ(FormatDirectedDistance(3.25, L'E', L'W'), L"E 3.250");
    // With blank letters the sign has to stay on the number; with E and W the letter carries it.
    EXPECT_EQ(FormatDirectedDistance(-3.25, L' ', L' '), L"  -3.250");
}

TEST(RotateOffset, course_turns_east_north_into_right_ahead) {
    // Facing east (90), a point 10 to the north lies 10 to the left, hence right = -10 and ahead =
    // 0.
    double x = 0, y = 10; // 10 ahead on a northward course
    RotateOffset(x, y, 90);
    EXPECT_NEAR(x, -10, 1e-4);
    EXPECT_NEAR(y, 0, 1e-4);
}

TEST(RotatePoints, truncates_the_turned_offset_before_the_centre) {
    IntPoint points[2] = {{10, 0}, {3, 3}};
    // The angle is in radians: cos 0.3 = 0.9553 and sin 0.3 = 0.2955. Rounding instead of
    // truncating would give 10 and 3 for the first point.
    RotatePoints(points, 2, {100, 200}, 0.3);
    EXPECT_EQ(points[0].x, 100 + 9); // 9.553
    EXPECT_EQ(points[0].y, 200 + 2); // 2.955
    EXPECT_EQ(points[1].x, 100 + 1); // 2.0 - 0.8865 = 1.98...
    EXPECT_EQ(points[1].y, 200 + 3); // 0.8865 + 2.866 = 3.75
    IntPoint untouched[1] = {{5, 5}};
    RotatePoints(untouched, 0, {1, 1}, 1.0);
    EXPECT_EQ(untouched[0].x, 5);
}

TEST(DrawRectangle, a_wide_pen_stays_inside_the_bounds) {
    gdi::Bitmap bitmap(20, 20);
    gdi::DeviceContext dc(bitmap);
    dc.FillSolidRect({0, 0, 20, 20}, gdi::Rgb(255, 255, 255));
    dc.SelectPen({gdi::PenStyle::Solid, 3, gdi::Rgb(0, 0, 0)});
    // With a hollow brush, a black pixel can only come from the pen.
    dc.SelectBrush({gdi::BrushStyle::Hollow});
    EXPECT_EQ(DrawRectangle(dc, 2, 2, 18, 18), 1);
    // The outline is 1 pixel in from each side: nothing painted at 2 or outside.
    EXPECT_EQ(bitmap.GetPixel(1, 10), gdi::Rgb(255, 255, 255));
    EXPECT_EQ(bitmap.GetPixel(10, 1), gdi::Rgb(255, 255, 255));
    EXPECT_EQ(bitmap.GetPixel(3, 10), gdi::Rgb(0, 0, 0));
}

class DisplayUnits : public frame_testing::FreshProgramRoot {};

TEST_F(DisplayUnits, factors_are_the_tables_exact_values) {
    CKVBApp app;
    CKVBDoc doc;
    struct Case {
        int distUnits;
        double shown100m, longOf;
        double longShown;
    };
    // Comparisons are exact, so the expected values are written as products with the same factors.
    // Rows 1 and 2 differ in the foot but share the mile.
    const Case cases[] = {{0, 100.0, 1000.0, 1.0},
                          {1, 100 * 3.280839895013123, 1609.344, 1609.344 * 0.0006213711922373339},
                          {2, 100 * 3.2808333333333244, 1609.344, 1609.344 * 0.0006213711922373339}};
    for (const Case& c : cases) {
        app.DistUnits = c.distUnits;
        EXPECT_EQ(doc.MetresToDistUnits(100), c.shown100m) << c.distUnits;
        EXPECT_EQ(doc.MetresToLongDistUnits(c.longOf), c.longShown) << c.distUnits;
        EXPECT_EQ(doc.DistUnitsToMetres(1), units::kUnitToMetres[c.distUnits]);
    }
    app.DistUnits = 2;
    // The trailing 246 comes from the factor 3.2808333333333244; a recomputed factor would miss
    // this value.
    EXPECT_EQ(doc.MetresToDistUnits(100), 328.08333333333246);
    app.DistUnits = 1;
    EXPECT_EQ(doc.MetresToDistUnits(100), 328.0839895013123);
    app.AreaUnits = 3;
    EXPECT_EQ(doc.MetresToAreaUnits(10000), 2.471053814671653);
    app.AreaUnits = 4;
    EXPECT_EQ(doc.MetresToAreaUnits(1), 10.763867361111053);
}

} // namespace
