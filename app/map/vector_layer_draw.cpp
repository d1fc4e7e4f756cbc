// Drawing and hit testing of vector layers through the view transform.
#include "app/map/draw_interrupt.h"
#include "app/map/symbols.h"
#include "app/map/vector_layer.h"
#include "app/map/view_transform.h"
#include "platform/gdi/image_list.h"
#include "platform/text/format.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/wait_cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr gdi::ColorRef kHighlight = gdi::Rgb(255, 128, 0);
constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
// Labels appear with up to 49 collected features and disappear at 50.
constexpr int kLabelFeatureLimit = 50;
// Features drawn between two looks at waiting input in Draw. A long line also looks for itself,
// after each kPointsPerCheck points.
constexpr int kFeaturesPerCheck = 10;
constexpr int kPointsPerCheck = 50;

// Sizes given in points keep their physical size on the screen: at 96 DPI, 5.25 points are 7
// pixels and 6 points are 8.
int PtX(float points) {
    return gdi::PointsToPixels(points, ui::ScreenDpiX());
}
int PtY(float points) {
    return gdi::PointsToPixels(points, ui::ScreenDpiY());
}

// The COLORREF of a layer colour (stored as 0x00BBGGRR already).
gdi::ColorRef LayerColour(const VectorLayer& layer) {
    return static_cast<gdi::ColorRef>(layer.GetColor());
}

void GetLinePoint(Line& line, int index, MapPoint& p) {
    line.GetPoint(index, p);
}

// A one-pixel frame just outside `r` by `distance` pixels.
void Frame(gdi::DeviceContext& dc, const gdi::Rect& r, int distance, gdi::ColorRef colour) {
    // Right and bottom are exclusive, so the last row and column lie at bottom - 1 and right - 1.
    // For r from (10, 10) to (50, 20) and distance 2 the frame covers columns 8 to 51 and rows 8
    // to 21.
    const gdi::Rect o{r.left - distance, r.top - distance, r.right + distance, r.bottom + distance};
    dc.FillSolidRect({o.left, o.top, o.right, o.top + 1}, colour);
    dc.FillSolidRect({o.left, o.bottom - 1, o.right, o.bottom}, colour);
    dc.FillSolidRect({o.left, o.top, o.left + 1, o.bottom}, colour);
    dc.FillSolidRect({o.right - 1, o.top, o.right, o.bottom}, colour);
}

// The test is a square around q with an open border, not a circle, and tx serves for both axes.
bool NearPoint(const MapPoint& p, const MapPoint& q, double tx) {
    return std::fabs(q.x - p.x) < tx && std::fabs(q.y - p.y) < tx;
}

// The distance from p to the line through a and b (not only the segment).
bool NearSegment(const MapPoint& p, const MapPoint& a, const MapPoint& b, double tx) {
    double distance;
    // A vertical pair has no slope, so it is measured by x alone. This also keeps two equal points
    // from dividing by zero.
    if (a.x == b.x) {
        distance = std::fabs(p.x - a.x);
    } else {
        const double m = (b.y - a.y) / (b.x - a.x);
        // e is the vertical gap between the line and p. The result adds the horizontal and
        // vertical legs to the foot of the perpendicular, so it can exceed the straight distance:
        // with slope 1 and a gap of 2 it is 2 * 2 / 2 = 2, where the straight distance is about
        // 1.41.
        const double e = a.y + m * (p.x - a.x) - p.y;
        distance = std::fabs(e) * (1 + std::fabs(m)) / (1 + m * m);
    }
    return distance <= tx;
}

// The extent is ordered smallest x, smallest y, largest x, largest y, the same order as the view
// box in CollectVisibleFeatures.
bool OutsideWidenedExtent(const MapPoint& p, Line& line, double tx, double ty) {
    double e[4];
    line.GetExtent(e);
    return p.x < e[0] - tx || p.x > e[2] + tx || p.y < e[1] - ty || p.y > e[3] + ty;
}

bool NearLine(const MapPoint& p, Line& line, double tx) {
    const int count = line.GetPointCount();
    if (count < 1)
        return false;
    MapPoint previous;
    // The first point is tested on its own because the loop tests the end of each segment. A line
    // of a single point can therefore still be hit.
    GetLinePoint(line, 0, previous);
    if (NearPoint(p, previous, tx))
        return true;
    for (int i = 1; i < count; ++i) {
        MapPoint current;
        GetLinePoint(line, i, current);
        if (NearPoint(p, current, tx) || NearSegment(p, previous, current, tx))
            return true;
        previous = current;
    }
    return false;
}

// Counts the edges that pass above p, and an odd number means inside. For p = (5, 5) in the square
// from (0, 0) to (10, 10), the edge at y = 10 counts, the one at y = 0 does not, and the vertical
// edges do not span p.x, so the count is 1.
bool InsideRing(const MapPoint& p, Line& line) {
    const int count = line.GetPointCount();
    if (count < 1)
        return false;
    bool inside = false;
    MapPoint a;
    // Starting from the last point supplies the closing edge, whether or not the ring repeats its
    // first point at the end.
    GetLinePoint(line, count - 1, a);
    for (int i = 0; i < count; ++i) {
        MapPoint b;
        GetLinePoint(line, i, b);
        // One end counts as left of p.x when strictly smaller, the other when equal or greater. A
        // corner exactly at p.x is thus not counted twice where the ring passes through it.
        if ((a.x < p.x && b.x >= p.x) || (b.x < p.x && a.x >= p.x)) {
            const MapPoint& lo = a.x < b.x ? a : b;
            const MapPoint& hi = a.x < b.x ? b : a;
            // Compares heights at p.x without a division. Ordering the ends by x keeps hi.x - lo.x
            // positive, so multiplying by it does not turn the comparison round.
            if ((p.y - lo.y) * (hi.x - lo.x) < (p.x - lo.x) * (hi.y - lo.y))
                inside = !inside;
        }
        a = b;
    }
    return inside;
}

// Significant digits of a numeric label: the digits before the point plus the decimals; 0 and
// values that are no number count one digit.
int SignificantDigits(double value, int decimals) {
    const double magnitude = std::fabs(value);
    int before = 1;
    // For 12.5 with 2 decimals log10 is about 1.1, so there are 2 digits before the point and 4 in
    // all, and "%.4g" prints 12.5. The conversion to int drops the fraction towards zero: 0.05 has
    // a log10 of about -1.3, which gives 0 digits before the point and 2 in all. Zero and infinity
    // stay out because log10 gives no usable number for them.
    if (magnitude > 0 && std::isfinite(magnitude))
        before = static_cast<int>(std::log10(magnitude)) + 1;
    return std::clamp(before + std::max(decimals, 0), 0, 40);
}

} // namespace

int TransformPolylineToScreen(Line& line, int first, int end, std::vector<gdi::Point>& out) {
    out.clear();
    if (end - first < 1)
        return 0;
    out.reserve(static_cast<size_t>(end - first));
    for (int i = first; i < end; ++i) {
        // An interrupted call returns 0 but leaves the points gathered so far in out, so callers
        // must go by the returned count.
        if (i > first && (i - first) % kPointsPerCheck == 0 && IsDrawInterrupted())
            return 0;
        MapPoint p;
        GetLinePoint(line, i, p);
        gdi::Point s;
        MapPointToScreen(p, s);
        // Drops a point that falls on the same pixel as the one before it. A closing point equal
        // to the first stays, as the two are not neighbours.
        if (out.empty() || !(out.back() == s))
            out.push_back(s);
    }
    return static_cast<int>(out.size());
}

void DrawPolylineParts(gdi::DeviceContext& dc, Line& line) {
    Line::Guard guard(line);
    if (line.GetPointCount() < 2)
        return;
    double e[4];
    line.GetExtent(e);
    if (ExtentOutsideView(e))
        return;
    std::vector<gdi::Point> screen;
    for (int part = 0; part < line.GetPartCount(); ++part) {
        int first = 0, end = 0;
        line.GetPartRange(part, first, end);
        // A part that shrinks to a single pixel returns 1 and is not drawn, and neither is an
        // interrupted one. The screen vector is reused from part to part.
        if (TransformPolylineToScreen(line, first, end, screen) >= 2)
            dc.Polyline(screen);
    }
}

// The caller must pass non-null values and a field below the field count; nothing here tests them.
// A type without a case and a date that is not valid give an empty text, for which DrawLabel draws
// nothing.
std::wstring FormatAttributeValue(VectorStorage& storage, const AttributeValue* values, int field) {
    const AttributeValue& v = values[field];
    switch (storage.GetFieldType(field)) {
    case kFieldText: {
        // The search for the terminator stops at the buffer's length, so a text that fills the
        // whole buffer does not run past it.
        std::wstring text(v.text, std::find(v.text, v.text + kAttributeTextLength, L'\0'));
        return text;
    }
    case kFieldNumeric:
        // "%g" drops trailing zeros, so a field with 2 decimals shows 12.50 as 12.5.
        return text::Format(L"%.*g", SignificantDigits(v.number, storage.GetFieldDecimals(field)), v.number);
    case kFieldLogical:
        return ui::LoadString(v.logical ? 443 : 444);
    case kFieldDate:
        // The short date of the C locale, which the program formats in ("%x": mm/dd/yy).
        if (IsValidAttributeDate(v.date))
            return text::Format(L"%02d/%02d/%02d", v.date[1], v.date[0], v.date[2] % 100);
        return {};
    default:
        return {};
    }
}

void DrawLabel(gdi::DeviceContext& dc, const std::wstring& text, const gdi::Point& point) {
    if (text.empty() || text == L" ")
        return;
    const gdi::Size size = dc.GetTextExtent(text);
    // The point is the bottom-left corner, so the box extends upwards: at (100, 50) a text of 40
    // by 12 pixels covers (100, 38) to (140, 50).
    const gdi::Rect r{point.x, point.y - size.cy, point.x + size.cx, point.y};
    const gdi::BkMode oldMode = dc.SetBkMode(gdi::BkMode::Opaque);
    const int oldAlign = dc.SetTextAlign(gdi::AlignLeft | gdi::AlignTop);
    dc.TextOut(r.left, r.top, text);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    // The three frames lie at different distances and do not overlap: white next to the text, then
    // black, then white outside. The black line therefore stands out from whatever the map shows
    // around it.
    Frame(dc, r, 2, gdi::Rgb(0, 0, 0));
    Frame(dc, r, 3, kWhite);
    Frame(dc, r, 1, kWhite);
}

int HitTestShape(const MapPoint& p, Line& line, int kind) {
    if (kind != kGeometryLine && kind != kGeometryArea)
        return 0;
    const ViewTransform& t = TheViewTransform;
    // Four pixels expressed in map units: at 2 pixels per unit the tolerance is 2 units, and it
    // shrinks as the view zooms in.
    const double tx = 4 / t.xPixelsPerUnit;
    const double ty = 4 / t.yPixelsPerUnit;
    Line::Guard guard(line);
    // NearSegment measures to the line without its ends, so this box is what turns away a point
    // far past them. It also saves the walk through the points for most misses.
    if (OutsideWidenedExtent(p, line, tx, ty))
        return 0;
    // A point outside the ring goes on to the test below, so an area can also be hit just outside
    // its outline.
    if (kind == kGeometryArea && InsideRing(p, line))
        return 1;
    return NearLine(p, line, tx) ? 1 : 0;
}

gdi::Pen VectorLayer::LayerPen() const {
    gdi::Pen pen;
    pen.style = penStyle == 1 ? gdi::PenStyle::Dash : gdi::PenStyle::Solid;
    pen.width = penWidth;
    pen.color = LayerColour(*this);
    return pen;
}

void VectorLayer::CollectVisibleFeatures(std::vector<int32_t>& out) {
    out.clear();
    VectorStorage* storage = GetStorage();
    if (storage == nullptr)
        return;
    const int count = storage->GetFeatureCount();
    int32_t next = 0;
    if (grid_) {
        const ViewTransform& t = TheViewTransform;
        const double view[4] = {t.cullXmin, t.cullYmin, t.cullXmax, t.cullYmax};
        grid_->Query(view, out);
        // Features added since the grid was built have numbers above its last one. If that is 99
        // and the storage holds 102 features, 100 and 101 are appended without a look at the view,
        // and the drawing methods cull them by their own position.
        next = grid_->GetLastId() + 1;
    }
    for (int32_t i = next; i < count; ++i)
        out.push_back(i);
}

int VectorLayer::Draw(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX, double centreY) {
    (void)centreX, (void)centreY;
    VectorStorage* storage = GetStorage();
    if (storage == nullptr)
        return 1;
    // The grid is built ahead of the early returns below, so a layer that is out of view or beyond
    // its visibility limit still gets one, and HitTest can use it.
    if (!grid_) {
        ui::WaitCursor wait;
        grid_ = std::make_unique<SpatialGrid>(*storage, 25, 25);
    }
    // The limit is a scale denominator: with 5000 the bound is 0.0002, so a view at 1:10000
    // (0.0001) draws nothing and counts as finished. The test for 0 or less comes first and
    // prevents a division by zero.
    if (visibilityLimit <= 0 || scale < 1.0 / visibilityLimit)
        return 1;
    double extent[4];
    storage->GetExtent(extent);
    if (ExtentOutsideView(extent))
        return 1;
    const gdi::Pen oldPen = dc.SelectPen(LayerPen());
    std::vector<int32_t> features;
    CollectVisibleFeatures(features);
    // The flag outlives this call: DrawLine and DrawFeature read it to decide whether a
    // highlighted feature gets its label. The range test on labelField protects the later access
    // to the attribute values, since a loaded label field is not checked against the field count.
    drawLabels_ = features.size() < static_cast<size_t>(kLabelFeatureLimit) && storage->GetFieldCount() > 0 &&
                  TheSymbols.GetImageList() != nullptr && labelField >= 0 && labelField < storage->GetFieldCount();
    clipper_ = std::make_unique<PolygonClip>(client.left, client.top, client.right, client.bottom);
    bool interrupted = false;
    for (size_t i = 0; i < features.size(); ++i) {
        DrawVectorFeature(dc, features[i]);
        // With 25 features the checks fall after the 10th and the 20th. Leaving the loop by break
        // instead of a return lets the old pen be put back first.
        if ((i + 1) % kFeaturesPerCheck == 0) {
            DrawIdleStep();
            if (IsDrawInterrupted()) {
                interrupted = true;
                break;
            }
        }
    }
    dc.SelectPen(oldPen);
    return interrupted ? 0 : 1;
}

int VectorLayer::DrawVectorFeature(gdi::DeviceContext& dc, int feature) {
    VectorStorage& storage = *GetStorage();
    const int kind = storage.GetFeatureKind(feature);
    // The map position the label hangs on: the point itself, or the first point of a line or area.
    MapPoint labelAt;
    if (kind == kGeometryPoint) {
        if (!storage.GetPoint(feature, labelAt))
            return 0;
        DrawSymbol(dc, labelAt);
    } else if (kind == kGeometryLine || kind == kGeometryArea) {
        std::unique_ptr<Line> line = NewLine();
        if (!line)
            return 0;
        if (!storage.GetLine(feature, *line))
            return 0;
        const int need = kind == kGeometryLine ? 2 : 3;
        if (line->GetPointCount() < need)
            return kind == kGeometryLine ? 1 : 0;
        if (kind == kGeometryLine)
            DrawPolylineParts(dc, *line);
        else
            DrawArea(dc, *line);
        line->GetPoint(0, labelAt);
    } else {
        return 1;
    }
    if (drawLabels_) {
        AttributeValues values{};
        storage.ReadAttributes(feature, values, nullptr);
        gdi::Point at;
        MapPointToScreen(labelAt, at);
        const gdi::ImageList* images = TheSymbols.GetImageList();
        if (kind == kGeometryPoint && images != nullptr) {
            // Moves the label from the centre of the symbol by half a cell to the right and up,
            // rounded up, so that it does not cover the symbol: a cell 15 pixels wide moves it by
            // 8.
            at.x += (images->CellWidth() + 1) / 2;
            at.y -= (images->CellHeight() + 1) / 2;
        }
        DrawLabel(dc, FormatAttributeValue(storage, values, labelField), at);
    }
    return 1;
}

void VectorLayer::DrawSymbol(gdi::DeviceContext& dc, const MapPoint& point) {
    // Needed here because CollectVisibleFeatures can pass points that were not tested against the
    // view.
    if (!PointInView(point.x, point.y))
        return;
    const gdi::ImageList* images = TheSymbols.GetImageList();
    if (images == nullptr)
        return;
    gdi::Point s;
    MapPointToScreen(point, s);
    images->Draw(dc, symbolIndex, s.x - PtX(5.25f), s.y - PtY(5.25f));
}

void VectorLayer::DrawArea(gdi::DeviceContext& dc, Line& line) {
    Line::Guard guard(line);
    if (line.GetPointCount() < 3)
        return;
    double e[4];
    line.GetExtent(e);
    if (ExtentOutsideView(e))
        return;
    // In a turned view the culling box is wider than the screen, so every ring is clipped there.
    const bool clip = TheViewTransform.rotated || !ExtentInsideView(e);
    const int parts = line.GetPartCount();
    struct Ring {
        std::vector<gdi::Point> points;
        bool filled;
    };
    std::vector<Ring> rings;
    std::vector<gdi::Point> screen;
    for (int part = 0; part < parts; ++part) {
        int first = 0, end = 0;
        line.GetPartRange(part, first, end);
        if (end - first < 2 || TransformPolylineToScreen(line, first, end, screen) < 2)
            continue;
        bool filled = true;
        if (parts > 1) {
            // The sum is twice the signed area in screen coordinates, where y grows downwards. The
            // ring (0, 0), (10, 0), (10, 10), (0, 10), (0, 0) gives 200, so a ring clockwise on
            // the screen is filled and one the other way round is a hole. A single ring is filled
            // whatever its direction.
            double sum = 0;
            for (size_t i = 0; i + 1 < screen.size(); ++i)
                sum += static_cast<double>(screen[i].x - screen[i + 1].x) * (screen[i].y + screen[i + 1].y);
            filled = sum > 0;
        }
        // Clipping comes after the direction test because it changes the points the sum is taken
        // over. It can leave fewer than three points, which enclose nothing and are dropped below.
        if (clip && clipper_)
            clipper_->Clip(screen);
        if (screen.size() > 2)
            rings.push_back({screen, filled});
    }
    if (rings.empty())
        return;
    uint16_t rows[8];
    GetFillPattern(rows);
    std::array<std::uint8_t, 8> bits{};
    for (int i = 0; i < 8; ++i)
        bits[static_cast<size_t>(i)] = static_cast<std::uint8_t>(rows[i] & 0xFF);
    const gdi::Brush pattern = gdi::Brush::PatternBits(bits);
    const gdi::ColorRef colour = LayerColour(*this);
    // White is what the area's own bitmap leaves out, so the pattern and the outline drawn in a
    // colour other than white onto an unshifted plain context are the same pixels as that bitmap
    // laid over the context: one filled ring is drawn straight in.
    const gdi::Point origin = dc.GetViewportOrg();
    if (rings.size() == 1 && rings[0].filled && colour != kWhite && dc.GetRop2() == gdi::Rop2::CopyPen &&
        origin.x == 0 && origin.y == 0) {
        const gdi::Pen oldPen = dc.SelectPen(LayerPen());
        const gdi::Brush oldBrush = dc.SelectBrush(pattern);
        // The text colour is what the pattern's 0 bits are painted in. All four settings are put
        // back after the polygon, since the features that follow are drawn in the same context.
        const gdi::ColorRef oldText = dc.SetTextColor(colour);
        const gdi::BkMode oldMode = dc.SetBkMode(gdi::BkMode::Transparent);
        dc.Polygon(rings[0].points);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldText);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
        return;
    }
    // These hold the box of all the rings on the screen. The maxima start at 0, so rings wholly
    // left of or above the screen do not make the size below negative.
    int maxX = 0, maxY = 0, minX = kMaxScreenCoordinate, minY = kMaxScreenCoordinate;
    for (const Ring& r : rings)
        for (const gdi::Point& p : r.points) {
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        }
    // Measured from the screen's origin, not from the box, with room for the pen. Taking the
    // corner off below gives the bitmap's real size.
    const int width = std::min(maxX, kMaxScreenCoordinate) + penWidth + 1;
    const int height = std::min(maxY, kMaxScreenCoordinate) + penWidth + 1;
    // Holes punch through in white, which the copy leaves out. Outside the rings' box (widened by
    // the pen) nothing is drawn, so the bitmap covers the box alone, from a corner on the 8-pixel
    // grid so that the pattern keeps its place on the screen.
    const int boxX = std::clamp(minX - penWidth - 1, 0, width - 1);
    const int boxY = std::clamp(minY - penWidth - 1, 0, height - 1);
    // With a smallest x of 50, a largest of 120 and a pen of 3, boxX is 46, cornerX is 40 and
    // width is 124. The bitmap is then 84 pixels wide, and the copy takes 78 of them from its
    // column 6.
    const int cornerX = boxX - boxX % 8, cornerY = boxY - boxY % 8;
    gdi::MemoryContext memory(width - cornerX, height - cornerY, kWhite, dc.GetDeviceCaps(gdi::LogPixelsY));
    // Shifts the drawing so that the rings keep their screen coordinates: with the corner at 40,
    // screen column 50 lands in bitmap column 10.
    memory.SetViewportOrg(-cornerX, -cornerY);
    memory.SelectPen(LayerPen());
    memory.SetTextColor(colour);
    memory.SetBkColor(kWhite);
    memory.SetBkMode(gdi::BkMode::Transparent);
    const gdi::Brush white = gdi::Brush::SolidColor(kWhite);
    // Rings are painted in the order of their parts, so a hole clears what was painted before it,
    // and a filled ring after it can lie inside the hole. Holes get the layer's outline too, as
    // the pen stays selected.
    for (const Ring& r : rings) {
        memory.SelectBrush(r.filled ? pattern : white);
        memory.Polygon(r.points);
    }
    dc.TransparentBlt(boxX, boxY, width - boxX, height - boxY, memory.GetBitmap(), boxX - cornerX, boxY - cornerY,
                      width - boxX, height - boxY, kWhite);
}

void VectorLayer::DrawLine(gdi::DeviceContext& dc, Line& line, const AttributeValue* values) {
    // The highlight is 4 pixels wider than the line and goes down first, so 2 pixels of it show on
    // each side once the line is drawn over it. Both pens are solid, even for a dashed layer, and
    // an area is highlighted by its outline without a fill.
    const gdi::Pen oldPen = dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, penWidth + 4, kHighlight});
    DrawPolylineParts(dc, line);
    dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, penWidth, LayerColour(*this)});
    DrawPolylineParts(dc, line);
    dc.SelectPen(oldPen);
    VectorStorage* storage = GetStorage();
    // The field range is tested again because the settings may have changed since Draw set
    // drawLabels_.
    if (drawLabels_ && values != nullptr && storage != nullptr && labelField >= 0 &&
        labelField < storage->GetFieldCount() && line.GetPointCount() > 0) {
        MapPoint first;
        line.GetPoint(0, first);
        gdi::Point at;
        MapPointToScreen(first, at);
        DrawLabel(dc, FormatAttributeValue(*storage, values, labelField), at);
    }
}

void VectorLayer::DrawFeature(gdi::DeviceContext& dc, int feature) {
    VectorStorage* storage = GetStorage();
    if (storage == nullptr || feature < 0 || feature >= storage->GetFeatureCount())
        return;
    const int kind = storage->GetFeatureKind(feature);
    if (kind == kGeometryPoint) {
        MapPoint p;
        if (!storage->GetPoint(feature, p))
            return;
        gdi::Point s;
        MapPointToScreen(p, s);
        // The frame starts at the same corner as the symbol. At 96 DPI it begins 7 pixels left of
        // and above the point and is 17 pixels wide and high. The symbol is drawn after it and so
        // lies on top.
        const int left = s.x - PtX(5.25f), top = s.y - PtY(5.25f);
        const gdi::Pen oldPen = dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 2, kHighlight});
        dc.Rectangle(left, top, left + PtX(12.75f), top + PtY(12.75f));
        dc.SelectPen(oldPen);
        DrawSymbol(dc, p);
    } else if (kind == kGeometryLine || kind == kGeometryArea) {
        std::unique_ptr<Line> line = NewLine();
        if (!line || !storage->GetLine(feature, *line))
            return;
        AttributeValues values{};
        if (drawLabels_)
            storage->ReadAttributes(feature, values, nullptr);
        // Null values tell DrawLine to leave out the label, and the attributes are then not read
        // at all.
        DrawLine(dc, *line, drawLabels_ ? values : nullptr);
    }
}

int VectorLayer::HitTestFeature(const MapPoint& p, int feature) {
    VectorStorage& storage = *GetStorage();
    const int kind = storage.GetFeatureKind(feature);
    if (kind == kGeometryPoint) {
        const ViewTransform& t = TheViewTransform;
        // The larger of the two pixel sizes serves for both axes, so the target stays square in
        // pixels: 8 pixels each way at 96 DPI, turned into map units below.
        const int tolerance = std::max(PtX(6.0f), PtY(6.0f));
        const double tx = tolerance / t.xPixelsPerUnit;
        const double ty = tolerance / t.yPixelsPerUnit;
        MapPoint q;
        return storage.GetPoint(feature, q) && std::fabs(q.x - p.x) < tx && std::fabs(q.y - p.y) < ty;
    }
    if (kind == kGeometryLine || kind == kGeometryArea) {
        std::unique_ptr<Line> line = NewLine();
        if (!line || !storage.GetLine(feature, *line))
            return 0;
        return HitTestShape(p, *line, kind);
    }
    return 0;
}

int VectorLayer::HitTest(const MapPoint& point) {
    // The same limit as in Draw, so features hidden by the scale cannot be hit. The storage test
    // here also covers HitTestFeature, which uses the storage without a test of its own.
    if (GetStorage() == nullptr || visibilityLimit <= 0 || TheViewTransform.scale < 1.0 / visibilityLimit)
        return -1;
    std::vector<int32_t> features;
    CollectVisibleFeatures(features);
    // Features are tried in the order Draw paints them, and the first hit ends the search.
    for (int32_t f : features)
        if (HitTestFeature(point, f))
            return f;
    return -1;
}
