// Clips rings of screen points to an axis-aligned rectangle, one edge after the other
// (Sutherland-Hodgman), so that areas reaching beyond the view are filled in a bitmap no larger
// than the screen. Edges are inclusive: a point on an edge is inside. Crossings are cut toward
// zero. A pass whose input has fewer than 3 points writes nothing, so a ring that loses too many
// points comes out empty.
#pragma once

#include "platform/gdi/geometry.h"

#include <vector>

class PolygonClip {
public:
    // left, top, right, bottom in screen pixels (y grows downwards).
    PolygonClip(int left, int top, int right, int bottom) : left_(left), top_(top), right_(right), bottom_(bottom) {}
    virtual ~PolygonClip() = default;

    // Replaces the ring by its part inside the rectangle; rings of fewer than 3 points stay as
    // they are.
    void Clip(std::vector<gdi::Point>& ring);

private:
    int left_, top_, right_, bottom_;
    std::vector<gdi::Point> scratch_;
};
