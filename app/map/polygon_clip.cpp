/*
 * Cuts a ring of points by one edge of the rectangle after another. Each Pass reads one vector and
 * writes the other, with Inside choosing the points to keep and Crossing making the new ones;
 * after four passes the result is back in the caller's ring. The scratch vector is shared by
 * successive calls, so one object cannot serve two calls at once.
 */
#include "app/map/polygon_clip.h"

#include <cmath>
#include <utility>

namespace {

enum class Edge { Left, Right, Top, Bottom };

// The value e is an x for Left and Right and a y for Top and Bottom.
bool Inside(const gdi::Point& p, Edge edge, int e) {
    switch (edge) {
    case Edge::Left:
        return p.x >= e;
    case Edge::Right:
        return p.x <= e;
    case Edge::Top:
        return p.y >= e;
    case Edge::Bottom:
        return p.y <= e;
    }
    return false;
}

// The crossing of a-b with the edge line; a and b lie on its two sides, so the divisor is not 0.
gdi::Point Crossing(const gdi::Point& a, const gdi::Point& b, Edge edge, int e) {
    if (edge == Edge::Left || edge == Edge::Right) {
        // The cast keeps the slope from being an integer division. From (-10, 0) to (10, 5) with e
        // = 0 it is 0.25, y is 2.5, and the crossing is (0, 2).
        const double y = static_cast<double>(a.y - b.y) / (a.x - b.x) * (e - b.x) + b.y;
        return {e, static_cast<int>(std::trunc(y))};
    }
    const double x = static_cast<double>(a.x - b.x) / (a.y - b.y) * (e - b.y) + b.x;
    return {static_cast<int>(std::trunc(x)), e};
}

void Pass(const std::vector<gdi::Point>& in, std::vector<gdi::Point>& out, Edge edge, int e) {
    // Cleared before the input is read, so in and out must be different vectors.
    out.clear();
    if (in.size() < 3)
        return;
    // Starting from the last point handles the closing side, so the ring need not repeat its first
    // point.
    gdi::Point previous = in.back();
    bool previousInside = Inside(previous, edge, e);
    for (const gdi::Point& current : in) {
        const bool currentInside = Inside(current, edge, e);
        // Entering adds the crossing and then the point, leaving adds the crossing alone, and a
        // side whose ends are both outside adds nothing.
        if (currentInside) {
            if (!previousInside)
                out.push_back(Crossing(previous, current, edge, e));
            out.push_back(current);
        } else if (previousInside) {
            out.push_back(Crossing(previous, current, edge, e));
        }
        previous = current;
        previousInside = currentInside;
    }
}

} // namespace

void PolygonClip::Clip(std::vector<gdi::Point>& ring) {
    if (ring.size() < 3)
        return;
    scratch_.reserve(ring.size() * 2);
    Pass(ring, scratch_, Edge::Left, left_);
    Pass(scratch_, ring, Edge::Right, right_);
    Pass(ring, scratch_, Edge::Top, top_);
    Pass(scratch_, ring, Edge::Bottom, bottom_);
}
