/*
 * Converts between map coordinates and screen pixels through one shared record, which
 * SetViewTransform fills and the conversions and view tests only read. Their results therefore
 * hold only after that call and for the view it last described. An unturned view is measured from
 * the visible rectangle's edges, a turned one by rotating about the centre. The two directions are
 * inverses apart from the cut to whole pixels, so a change to one formula must be mirrored in the
 * other.
 */
#include "app/map/view_transform.h"

#include <algorithm>
#include <cmath>

ViewTransform TheViewTransform;
unsigned char JobIsGeographic = 1;
double JobUnitMetres = 1.0;

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kMetresPerDegree = 111319.49079327357;

double metresPerPixel = 0;

// Cuts toward zero into the screen range; no number goes to the far bound, off every screen.
int ToScreen(double v) {
    // Tested first because comparisons with NaN are false: it would pass both bounds and reach the
    // integer cast, which is undefined for it.
    if (std::isnan(v))
        return kMaxScreenCoordinate;
    v = std::trunc(v);
    if (v > kMaxScreenCoordinate)
        return kMaxScreenCoordinate;
    if (v < -kMaxScreenCoordinate)
        return -kMaxScreenCoordinate;
    return static_cast<int>(v);
}

} // namespace

double ScreenMetresPerPixel() {
    return metresPerPixel;
}

void ResetScreenMetresPerPixel() {
    metresPerPixel = 0;
}

void SetViewTransform(const gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX,
                      double centreY, double rotationDegrees) {
    (void)dc; // every context stands for the one display
    if (metresPerPixel == 0) {
        const gdi::DisplayMetrics& display = gdi::Display();
        if (display.widthPixels > 0)
            metresPerPixel = display.widthMillimetres * 0.001 / display.widthPixels;
    }
    ViewTransform& t = TheViewTransform;
    // Pixels per map unit: with 0.0001 metres per pixel, a unit of 1 metre and scale 0.0002, 1 /
    // 0.0001 * 0.0002 gives 2.
    const double base = metresPerPixel > 0 ? JobUnitMetres / metresPerPixel * scale : 0;
    if (JobIsGeographic) {
        t.yPixelsPerUnit = base * kMetresPerDegree;
        // A degree of longitude shrinks with the cosine of the latitude, so at centreY 60 x gets
        // half the pixels of y; the centre's latitude serves the whole view.
        t.xPixelsPerUnit = t.yPixelsPerUnit * std::cos(centreY * kDegreesToRadians);
    } else {
        t.xPixelsPerUnit = base;
        t.yPixelsPerUnit = base;
    }
    t.xmin = centreX - client.right / (2 * t.xPixelsPerUnit);
    t.xmax = centreX + client.right / (2 * t.xPixelsPerUnit);
    t.ymin = centreY - client.bottom / (2 * t.yPixelsPerUnit);
    t.ymax = centreY + client.bottom / (2 * t.yPixelsPerUnit);
    t.scale = scale;
    t.cullXmin = t.xmin, t.cullXmax = t.xmax, t.cullYmin = t.ymin, t.cullYmax = t.ymax;
    if (rotationDegrees == 0) {
        // The centre, sine, cosine and half sizes keep their older values here; the unturned
        // branches do not read them.
        t.rotated = false;
        return;
    }
    t.sine = std::sin(rotationDegrees * kDegreesToRadians);
    t.cosine = std::cos(rotationDegrees * kDegreesToRadians);
    t.centreX = centreX;
    t.centreY = centreY;
    t.halfWidth = client.right / 2;
    t.halfHeight = client.bottom / 2;
    // Must be set, like the fields above, before the corner loop, whose ScreenToMapXY calls would
    // otherwise take the unturned branch.
    t.rotated = true;
    // The turned client area's corners bound what can be seen.
    const int xs[4] = {0, client.right, client.right, 0};
    const int ys[4] = {0, 0, client.bottom, client.bottom};
    for (int i = 0; i < 4; ++i) {
        double x, y;
        ScreenToMapXY(xs[i], ys[i], x, y);
        if (i == 0) {
            t.cullXmin = t.cullXmax = x;
            t.cullYmin = t.cullYmax = y;
        } else {
            t.cullXmin = std::min(t.cullXmin, x), t.cullXmax = std::max(t.cullXmax, x);
            t.cullYmin = std::min(t.cullYmin, y), t.cullYmax = std::max(t.cullYmax, y);
        }
    }
}

void MapToScreenXY(double x, double y, int& sx, int& sy) {
    const ViewTransform& t = TheViewTransform;
    if (!t.rotated) {
        sx = ToScreen((x - t.xmin) * t.xPixelsPerUnit);
        sy = ToScreen(-((y - t.ymax) * t.yPixelsPerUnit));
        return;
    }
    const double dx = x - t.centreX;
    const double dy = y - t.centreY;
    // The offset is cut before the half width is added, so cutting is symmetric about the centre:
    // 200 and -0.5 give 200, where cutting the sum would give 199.
    sx = ToScreen(t.halfWidth + std::trunc((t.cosine * dx - t.sine * dy) * t.xPixelsPerUnit));
    sy = ToScreen(t.halfHeight - std::trunc(t.yPixelsPerUnit * (t.cosine * dy + t.sine * dx)));
}

void ScreenToMapXY(int sx, int sy, double& x, double& y) {
    const ViewTransform& t = TheViewTransform;
    if (!t.rotated) {
        x = sx / t.xPixelsPerUnit + t.xmin;
        y = t.ymax - sy / t.yPixelsPerUnit;
        return;
    }
    const double u = (sx - t.halfWidth) / t.xPixelsPerUnit;
    const double v = (t.halfHeight - sy) / t.yPixelsPerUnit;
    x = t.cosine * u + t.sine * v + t.centreX;
    y = t.centreY + t.cosine * v - t.sine * u;
}

void MapPointToScreen(const MapPoint& p, gdi::Point& screen) {
    MapToScreenXY(p.x, p.y, screen.x, screen.y);
}

void ScreenPointToMap(const gdi::Point& screen, MapPoint& p) {
    ScreenToMapXY(screen.x, screen.y, p.x, p.y);
}

bool ExtentOutsideView(const double e[4]) {
    const ViewTransform& t = TheViewTransform;
    // Strict comparisons: an extent that merely touches the rectangle's edge does not count as
    // outside.
    return e[0] > t.cullXmax || e[1] > t.cullYmax || e[2] < t.cullXmin || e[3] < t.cullYmin;
}

bool ExtentInsideView(const double e[4]) {
    const ViewTransform& t = TheViewTransform;
    return e[0] >= t.cullXmin && e[2] <= t.cullXmax && e[1] >= t.cullYmin && e[3] <= t.cullYmax;
}

bool PointInView(double x, double y) {
    const ViewTransform& t = TheViewTransform;
    return x >= t.cullXmin && x <= t.cullXmax && y >= t.cullYmin && y <= t.cullYmax;
}
