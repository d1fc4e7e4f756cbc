/*
 * Turns angles and distances into display text, and rotates points and offsets for drawing. The
 * short FormatGeoAngle looks up the angle format and calls the long one, which relies on
 * SplitDegrees; FormatLocalDistance converts units and leaves the letter to
 * FormatDirectedDistance. Nothing is kept between calls, so a changed setting shows in the next
 * text.
 */
#include "app/frame/coordinate_text.h"

#include <cmath>

#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "platform/text/format.h"

std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t negative, int angleFormat) {
    wchar_t letter = positive;
    double v = degrees;
    if (v < 0) {
        v = -v;
        letter = negative;
    } else if (v > 180) {
        // An east longitude of 200 becomes 160 with the negative letter.
        v = 360 - v;
        letter = negative;
    }
    if (angleFormat == 1) {
        int d = 0;
        int m = 0;
        double s = 0;
        SplitDegrees(v, d, m, s);
        return text::Format(L"%02d\u00b0%02d'%8.5lf\"%lc", d, m, s, letter);
    }
    return text::Format(L"%11.8lf\u00b0%lc", v, letter);
}

std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t negative) {
    const CKVBApp* app = GetKVBApp();
    return FormatGeoAngle(degrees, positive, negative, app != nullptr ? app->AngleFormat : 1);
}

void SplitDegrees(double value, int& degrees, int& minutes, double& seconds) {
    // Counts whole steps of 1e-5 seconds, 3.6e8 to a degree. For 12.5 the total is 45000 seconds,
    // 1800 of them beyond the whole degrees, hence 30 minutes. FormatGeoAngle removes the sign
    // before calling.
    const double total = std::floor(value * 3.6e8 + 0.5) * 1e-5;
    const double rest = std::fmod(total, 3600.0);
    seconds = std::fmod(rest, 60.0);
    minutes = static_cast<int>(rest * (1.0 / 60.0));
    degrees = static_cast<int>(total * (1.0 / 3600.0));
}

std::wstring FormatDirectedDistance(double value, wchar_t positive, wchar_t negative) {
    wchar_t letter = positive;
    if (value < 0 && negative != L' ') {
        value = -value;
        letter = negative;
    }
    return text::Format(L"%lc %.3lf", letter, value);
}

std::wstring FormatLocalDistance(CKVBDoc& document, double value, wchar_t positive, wchar_t negative) {
    // The divisor is the number of job units in one metre: at 3.28084, a value of 328.084 is 100
    // metres.
    const double metres = value / document.CoordSystem().MetresToLinearUnit(1.0);
    return FormatDirectedDistance(document.MetresToDistUnits(metres), positive, negative);
}

void RotatePoints(IntPoint* points, int count, IntPoint centre, double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    for (int i = 0; i < count; ++i) {
        // Both coordinates are copied first, since the new y still needs the old x.
        const double x = points[i].x;
        const double y = points[i].y;
        points[i].x = centre.x + static_cast<int>(std::trunc(x * c - y * s));
        points[i].y = centre.y + static_cast<int>(std::trunc(x * s + y * c));
    }
}

void RotateOffset(double& x, double& y, double degrees) {
    const double a = degrees * 0.017453277777777776; // the program's 3.14159 / 180
    const double turnedX = std::cos(a) * x - std::sin(a) * y;
    const double turnedY = std::cos(a) * y + std::sin(a) * x;
    x = turnedX;
    y = turnedY;
}

int DrawRectangleInset(gdi::DeviceContext& dc, int left, int top, int right, int bottom) {
    // Whole-number division: a pen 3 wide insets by 1, a pen 1 wide by 0.
    const int half = dc.CurrentPen().width / 2;
    dc.Rectangle(left + half, top + half, right - half, bottom - half);
    return 1;
}

int DrawRectangle(gdi::DeviceContext& dc, int left, int top, int right, int bottom) {
    return DrawRectangleInset(dc, left, top, right, bottom);
}
