// Texts of coordinates and small drawing helpers shared by the map view and the forms: latitudes
// and longitudes with their hemisphere letter in the user's angle format, signed distances with a
// direction letter, the turning of points and offsets, and a rectangle outline that stays inside
// its bounds.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/device_context.h"

class CKVBDoc;

// Degrees with a letter: a negative value, or one above 180 (a 0..360 east longitude, taken as
// 360 - v), gets the negative letter. AngleFormat 1 gives degrees, minutes and seconds
// ("12°30' 0.00000\"S"); any other decimal degrees right-aligned in 11 characters ("12.50000000°S").
std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t negative, int angleFormat);
// The same in the user's AngleFormat.
std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t negative);
// Splits degrees into whole degrees, minutes and seconds; the total is rounded to 1e-5 seconds
// first, so 59.999996 seconds carry into the minutes and degrees.
void SplitDegrees(double value, int& degrees, int& minutes, double& seconds);
// "<letter> <value %.3lf>": a negative value with a non-blank negative letter is shown positive
// with that letter; with a blank it keeps its sign.
std::wstring FormatDirectedDistance(double value, wchar_t positive, wchar_t negative);
// A coordinate of the job system in the user's distance unit, as FormatDirectedDistance.
std::wstring FormatLocalDistance(CKVBDoc& document, double value, wchar_t positive, wchar_t negative);

struct IntPoint {
    int x = 0;
    int y = 0;
};
// Turns the points (offsets from `centre`) by `radians` and moves them to the centre; the turned
// offset is truncated toward zero. On the screen (y down) a positive angle turns clockwise.
void RotatePoints(IntPoint* points, int count, IntPoint centre, double radians);
// Turns an offset by degrees (an east, north offset turned by the course gives right, ahead).
void RotateOffset(double& x, double& y, double degrees);
// The outline drawn half the pen's width inside (left, top, right, bottom), so a wide pen stays
// inside the bounds. DrawRectangle always takes this form here.
int DrawRectangleInset(gdi::DeviceContext& dc, int left, int top, int right, int bottom);
int DrawRectangle(gdi::DeviceContext& dc, int left, int top, int right, int bottom);
