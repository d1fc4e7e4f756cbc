// Integer points, sizes and rectangles in device pixels, as the drawing and window code passes them.
// A rectangle holds its left and top edges and excludes its right and bottom edges.
#pragma once

namespace gdi {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void Offset(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void Inflate(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace gdi
