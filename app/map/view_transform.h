// The one world-to-screen transform of the program. The map view sets it from its client
// rectangle, scale, centre and rotation before each map drawing (Map::DrawWithView); every layer,
// the view's overlay and the hit tests convert with it, and it keeps the values of the last drawing
// so that a tap is converted with what the user sees.
//
// Map units are the job system's (degrees when JobIsGeographic is set, else linear units of
// JobUnitMetres metres). Scale is a ratio, screen length over ground length (0.0002 for 1:5000).
// The visible rectangle (xmin, xmax, ymin, ymax) is the unturned client area around the centre;
// in a turned view the culling rectangle is the bounding box of the turned client area, so that
// the screen's corners are drawn too. Screen points are integer pixels; a map point whose screen
// position is no number or lies beyond +-kMaxScreenCoordinate is held at that bound, so that file
// data never reaches an integer conversion it cannot fit.
#pragma once

#include "app/map/map_point.h"
#include "platform/gdi/device_context.h"

struct ViewTransform {
    double xPixelsPerUnit = 0;
    double yPixelsPerUnit = 0;
    // The visible map rectangle, unturned, around the centre.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // The rectangle the layers cull against: the visible one, or the bounding box of the turned
    // client area.
    double cullXmin = 0, cullXmax = 0, cullYmin = 0, cullYmax = 0;
    double scale = 0;
    bool rotated = false;
    double centreX = 0, centreY = 0;
    double sine = 0, cosine = 1;
    int halfWidth = 0, halfHeight = 0;
};

// The record of the last SetViewTransform.
extern ViewTransform TheViewTransform;
// The job system is geographic (degrees) / metres in one map unit; set by the job document.
extern unsigned char JobIsGeographic;
extern double JobUnitMetres;

// Screen coordinates are held within this bound (well inside the int range and the painter's).
inline constexpr int kMaxScreenCoordinate = 1 << 24;

// Sets TheViewTransform. The metres per screen pixel are measured once, at the first call, from
// the display of `dc` (millimetres over pixels), and kept.
void SetViewTransform(const gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX,
                      double centreY, double rotationDegrees);
// The measured metres per pixel (0 before the first SetViewTransform); tests set it again.
double ScreenMetresPerPixel();
void ResetScreenMetresPerPixel();

void MapToScreenXY(double x, double y, int& sx, int& sy);
void ScreenToMapXY(int sx, int sy, double& x, double& y);
void MapPointToScreen(const MapPoint& p, gdi::Point& screen);
void ScreenPointToMap(const gdi::Point& screen, MapPoint& p);

// Whether an extent (xmin, ymin, xmax, ymax) lies wholly outside / wholly inside the culling
// rectangle.
bool ExtentOutsideView(const double extent[4]);
bool ExtentInsideView(const double extent[4]);
// Whether a map point lies in the culling rectangle.
bool PointInView(double x, double y);
