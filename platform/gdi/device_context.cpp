/*
 * Draws lines, shapes and text into a bitmap through Qt while keeping the platform's pixel rules.
 * Typically a drawing method builds a DcPainter from the context's state, runs a QPainter on its
 * surface, plots thin outlines pixel by pixel, and ends with Finish, which mixes the layer into
 * the target when the mix is not copy. The QPainter lives in an inner block, so it has ended
 * before Plot or Finish touches the pixels. Coordinates passed in are logical; the viewport origin
 * is added on the way to the bitmap.
 */
#include "platform/gdi/device_context.h"

#include "platform/gdi/qt_bridge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

namespace gdi {

namespace {

using detail::ImageOf;
using detail::ToQColor;

constexpr std::uint32_t kRgbMask = 0x00FFFFFF;

// Combines a painted pixel p with a target pixel d bit by bit. Results using ~ must be masked,
// since the complement also sets the top eight bits. Xor undoes itself: p 0x0000FF over d 0x00FF00
// gives 0x00FFFF, and p again gives 0x00FF00.
std::uint32_t Mix(Rop2 rop, std::uint32_t p, std::uint32_t d) {
    switch (rop) {
    case Rop2::Black:
        return 0;
    case Rop2::NotMergePen:
        return ~(p | d) & kRgbMask;
    case Rop2::MaskNotPen:
        return ~p & d & kRgbMask;
    case Rop2::NotCopyPen:
        return ~p & kRgbMask;
    case Rop2::MaskPenNot:
        return p & ~d & kRgbMask;
    case Rop2::Not:
        return ~d & kRgbMask;
    case Rop2::XorPen:
        return (p ^ d) & kRgbMask;
    case Rop2::NotMaskPen:
        return ~(p & d) & kRgbMask;
    case Rop2::MaskPen:
        return p & d;
    case Rop2::NotXorPen:
        return ~(p ^ d) & kRgbMask;
    case Rop2::Nop:
        return d;
    case Rop2::MergeNotPen:
        return (~p | d) & kRgbMask;
    case Rop2::CopyPen:
        return p;
    case Rop2::MergePenNot:
        return (p | ~d) & kRgbMask;
    case Rop2::MergePen:
        return p | d;
    case Rop2::White:
        return kRgbMask;
    }
    return p;
}

// One byte per row from the top, with bit 0x80 as the leftmost pixel, the order MakeBrush reads.
// The forward diagonal goes from 0x80 to 0x01, so its line falls from top left to bottom right.
std::array<std::uint8_t, 8> HatchRows(HatchStyle h) {
    // 1 bits are the hatch lines here; they are painted in the brush colour.
    switch (h) {
    case HatchStyle::Horizontal:
        return {0, 0, 0, 0xFF, 0, 0, 0, 0};
    case HatchStyle::Vertical:
        return {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};
    case HatchStyle::ForwardDiagonal:
        return {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    case HatchStyle::BackwardDiagonal:
        return {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    case HatchStyle::Cross:
        return {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08};
    case HatchStyle::DiagonalCross:
        return {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    }
    return {};
}

// Lengths in pixels, alternately drawn and skipped, starting with a drawn run. Keep the number of
// entries even so that the pattern repeats in step; an empty list means an unbroken line.
std::vector<int> DashPattern(PenStyle s) {
    switch (s) {
    case PenStyle::Dash:
        return {18, 6};
    case PenStyle::Dot:
        return {3, 3};
    case PenStyle::DashDot:
        return {9, 6, 3, 6};
    case PenStyle::DashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

} // namespace

// One drawing operation: paints on the target directly for the copy mix, or on a transparent layer
// that is then mixed pixel by pixel into the target, so that every mix mode is exact.
struct DcPainter {
    DeviceContext& dc;
    QImage& target;
    QImage layer;
    bool direct;

    // The mix mode is read once here, so it must be set before the painter is built. The layer
    // starts transparent so that alpha marks what was painted. Strokes that overlap within one
    // operation meet on the layer and are mixed into the target once.
    explicit DcPainter(DeviceContext& d) : dc(d), target(ImageOf(*d.target_)), direct(d.rop2_ == Rop2::CopyPen) {
        if (!direct) {
            layer = QImage(target.size(), QImage::Format_ARGB32);
            layer.fill(Qt::transparent);
        }
    }
    QImage& Surface() { return direct ? target : layer; }

    // One pixel at logical (x, y), within the clip and the bitmap.
    void Plot(int x, int y, QRgb colour) {
        if (dc.clipped_ && !dc.clip_.Contains(Point{x, y}))
            return;
        int tx = x + dc.origin_.x, ty = y + dc.origin_.y;
        QImage& s = Surface();
        if (s.valid(tx, ty))
            s.setPixel(tx, ty, colour);
    }

    // Translating before clipping makes Qt read the clip rectangle in logical coordinates,
    // matching the test in Plot.
    void Setup(QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(dc.origin_.x, dc.origin_.y);
        if (dc.clipped_)
            p.setClipRect(QRect(dc.clip_.left, dc.clip_.top, dc.clip_.Width(), dc.clip_.Height()));
    }

    QBrush MakeBrush(const Brush& b) {
        switch (b.style) {
        case BrushStyle::Hollow:
            return Qt::NoBrush;
        case BrushStyle::Solid:
            return QBrush(ToQColor(b.color));
        case BrushStyle::Pattern:
        case BrushStyle::Hatch: {
            QImage tile(8, 8, QImage::Format_ARGB32);
            bool hatch = b.style == BrushStyle::Hatch;
            auto rows = hatch ? HatchRows(b.hatch) : b.pattern;
            QRgb fore = hatch ? ToQColor(b.color).rgb() : ToQColor(dc.textColor_).rgb();
            // In transparent mode the gaps have alpha 0, so neither direct painting nor Finish
            // changes the pixels under them.
            QRgb back = dc.bkMode_ == BkMode::Opaque ? ToQColor(dc.bkColor_).rgb() : qRgba(0, 0, 0, 0);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    bool one = rows[static_cast<std::size_t>(y)] & (0x80 >> x);
                    // Patterns paint their 0 bits; hatches their 1 bits (the lines).
                    tile.setPixel(x, y, (hatch ? one : !one) ? fore : back);
                }
            QBrush br(tile);
            // Align the tile to the device origin whatever the viewport origin is.
            QTransform t;
            // The painter's translation would carry the tile along; the opposite shift cancels it,
            // so fills made under different origins join without a seam.
            t.translate(-dc.origin_.x, -dc.origin_.y);
            br.setTransform(t);
            return br;
        }
        }
        return Qt::NoBrush;
    }

    // Pens up to one pixel wide get a cosmetic pen with dashes; wider ones are drawn unbroken
    // whatever their dash style. Only Ellipse takes the thin form, as Polyline, Polygon and
    // Rectangle plot thin lines themselves.
    QPen MakePen(const Pen& pen) {
        if (pen.style == PenStyle::Null)
            return Qt::NoPen;
        QPen p(ToQColor(pen.color));
        if (pen.width <= 1) {
            p.setWidth(1);
            p.setCosmetic(true);
            auto dashes = DashPattern(pen.style);
            if (!dashes.empty()) {
                QList<qreal> q;
                for (int d : dashes)
                    q.push_back(d);
                p.setDashPattern(q);
            }
            p.setCapStyle(Qt::FlatCap);
        } else {
            p.setWidth(pen.width);
            p.setCapStyle(Qt::RoundCap);
            p.setJoinStyle(Qt::RoundJoin);
        }
        return p;
    }

    // Call it last, after any QPainter on the layer has ended. The clip was applied while painting
    // the layer. With a mix other than copy the whole bitmap is scanned, however small the shape.
    void Finish() {
        if (direct)
            return;
        const int w = target.width(), h = target.height();
        for (int y = 0; y < h; ++y) {
            auto* d = reinterpret_cast<QRgb*>(target.scanLine(y));
            const auto* s = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            // Alpha of 128 or more counts as painted, so a soft text edge is either mixed at full
            // strength or left out.
            for (int x = 0; x < w; ++x)
                if (qAlpha(s[x]) >= 128)
                    d[x] = 0xFF000000u | Mix(dc.rop2_, s[x] & kRgbMask, d[x] & kRgbMask);
        }
    }
};

namespace {

// A one-pixel line from a to b (logical), b excluded, as the device rasterises it; `phase` carries the
// dash position along a polyline.
void PlotLine(DcPainter& dp, Point a, Point b, int& phase) {
    const Pen& pen = dp.dc.CurrentPen();
    auto dashes = DashPattern(pen.style);
    int period = 0;
    for (int d : dashes)
        period += d;
    QRgb colour = 0xFF000000u | ToQColor(pen.color).rgb();
    // Bresenham's method, with dy kept negative and err deciding which axis steps. From (0,0) to
    // (4,2), err starts at 2 and the plotted pixels are (0,0), (1,1), (2,1) and (3,2).
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    while (!(x == b.x && y == b.y)) {
        bool on = true;
        if (period) {
            // With the pattern 3, 3 and phase 4, pos is 4; the running sum passes it at the second
            // entry, an odd index, so the pixel is skipped.
            int pos = phase % period, acc = 0;
            for (std::size_t i = 0; i < dashes.size(); ++i) {
                acc += dashes[i];
                if (pos < acc) {
                    on = i % 2 == 0;
                    break;
                }
            }
        }
        // Counts skipped and clipped pixels too, so clipping does not shift the dashes.
        ++phase;
        if (on)
            dp.Plot(x, y, colour);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

bool ThinPen(const Pen& p) {
    return p.style != PenStyle::Null && p.width <= 1;
}

// The outline of a closed figure with the thin pen, its dash pattern running on round the corners.
void PlotClosed(DcPainter& dp, const std::vector<Point>& corners) {
    // Each side leaves out its end corner, which the next side plots as its start; the modulo adds
    // the closing side.
    int phase = 0;
    for (std::size_t i = 0; i < corners.size(); ++i)
        PlotLine(dp, corners[i], corners[(i + 1) % corners.size()], phase);
}

// The selected font at the context's resolution; a font of no height is 8 points high.
QFont FontAt(const Font& font, int dpi) {
    // A negative height is an em size in pixels: at 192 dpi, 8 * 192 / 72 = 21.33, so the default
    // is -21.
    return detail::ToQFont(font, -MulDiv(8, dpi, 72));
}

QPolygon ToQPolygon(const std::vector<Point>& pts) {
    QPolygon q;
    for (const Point& p : pts)
        q << QPoint(p.x, p.y);
    return q;
}

} // namespace

DeviceContext::DeviceContext(Bitmap& target, int dpi) : target_(&target), dpi_(dpi) {}

DeviceContext::~DeviceContext() = default;

namespace {
DisplayMetrics& CurrentDisplay() {
    static DisplayMetrics metrics;
    return metrics;
}
} // namespace

const DisplayMetrics& Display() {
    return CurrentDisplay();
}

void SetDisplay(const DisplayMetrics& metrics) {
    CurrentDisplay() = metrics;
}

// An inch is 25.4 mm, so 480 pixels at 192 per inch give 63.5 mm. A density of zero or less gives
// 0 mm instead of a division by zero.
DisplayMetrics DisplayFromDensity(int width, int height, int dpiX, int dpiY) {
    DisplayMetrics m;
    m.widthPixels = width;
    m.heightPixels = height;
    m.widthMillimetres = dpiX > 0 ? width * 25.4 / dpiX : 0;
    m.heightMillimetres = dpiY > 0 ? height * 25.4 / dpiY : 0;
    return m;
}

// Millimetres describe the shared display, while pixel sizes are those of this context's bitmap,
// so the two need not agree. The default width of 63.5 mm rounds to 64. An unlisted capability
// answers 0.
int DeviceContext::GetDeviceCaps(int cap) const {
    switch (cap) {
    case HorzSize:
        return static_cast<int>(std::lround(Display().widthMillimetres));
    case VertSize:
        return static_cast<int>(std::lround(Display().heightMillimetres));
    case HorzRes:
        return target_->Width();
    case VertRes:
        return target_->Height();
    case LogPixelsX:
    case LogPixelsY:
        return dpi_;
    default:
        return 0;
    }
}

Pen DeviceContext::SelectPen(const Pen& pen) {
    return std::exchange(pen_, pen);
}
Brush DeviceContext::SelectBrush(const Brush& brush) {
    return std::exchange(brush_, brush);
}
Font DeviceContext::SelectFont(const Font& font) {
    return std::exchange(font_, font);
}
ColorRef DeviceContext::SetTextColor(ColorRef c) {
    return std::exchange(textColor_, c);
}
ColorRef DeviceContext::SetBkColor(ColorRef c) {
    return std::exchange(bkColor_, c);
}
BkMode DeviceContext::SetBkMode(BkMode m) {
    return std::exchange(bkMode_, m);
}
Rop2 DeviceContext::SetRop2(Rop2 r) {
    return std::exchange(rop2_, r);
}
int DeviceContext::SetTextAlign(int align) {
    return std::exchange(textAlign_, align);
}

// The clip rectangle and the current position are stored in logical coordinates, so both move with
// the origin.
Point DeviceContext::SetViewportOrg(int x, int y) {
    return std::exchange(origin_, Point{x, y});
}

void DeviceContext::SetClipRect(const Rect& r) {
    if (r.IsEmpty()) {
        ClearClip();
        return;
    }
    clip_ = r;
    clipped_ = true;
}

void DeviceContext::ClearClip() {
    clipped_ = false;
}

Point DeviceContext::MoveTo(int x, int y) {
    return std::exchange(position_, Point{x, y});
}

// Each call starts the dash pattern afresh, unlike one Polyline over the same points. The position
// moves even when a null pen draws nothing.
void DeviceContext::LineTo(int x, int y) {
    Polyline({position_, Point{x, y}});
    position_ = Point{x, y};
}

void DeviceContext::Polyline(const std::vector<Point>& points) {
    if (points.size() < 2 || pen_.style == PenStyle::Null)
        return;
    DcPainter dp(*this);
    if (ThinPen(pen_)) {
        int phase = 0;
        for (std::size_t i = 1; i < points.size(); ++i)
            PlotLine(dp, points[i - 1], points[i], phase);
    } else {
        QPainter p(&dp.Surface());
        dp.Setup(p);
        p.setPen(dp.MakePen(pen_));
        // Qt's wide-pen stroke of one long polyline costs far more than that of its pieces (a line
        // of 10,000 vertices over the screen: 110 ms against 13 ms in pieces of 16 segments). Round
        // caps at a piece's ends cover what its round join would, so the pixels are the same.
        constexpr std::size_t kSegmentsPerPiece = 16;
        // Pieces share their border vertex, so no segment is lost: 40 points are drawn as 0 to 16,
        // 16 to 32 and 32 to 39. The condition stops before a piece of a single point.
        for (std::size_t first = 0; first + 1 < points.size(); first += kSegmentsPerPiece) {
            const std::size_t count = std::min(kSegmentsPerPiece + 1, points.size() - first);
            QPolygon piece(static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i)
                piece.setPoint(static_cast<int>(i), points[first + i].x, points[first + i].y);
            p.drawPolyline(piece);
        }
    }
    dp.Finish();
}

void DeviceContext::Polygon(const std::vector<Point>& points) {
    if (points.size() < 2)
        return;
    DcPainter dp(*this);
    {
        QPainter p(&dp.Surface());
        dp.Setup(p);
        // A thin outline is switched off here and plotted afterwards, over the edge of the fill.
        // Both share one surface, so an outline pixel is mixed once, with the pen colour.
        p.setPen(ThinPen(pen_) ? QPen(Qt::NoPen) : dp.MakePen(pen_));
        p.setBrush(dp.MakeBrush(brush_));
        p.drawPolygon(ToQPolygon(points), Qt::OddEvenFill);
    }
    if (ThinPen(pen_))
        PlotClosed(dp, points);
    dp.Finish();
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top)
        return;
    DcPainter dp(*this);
    {
        QPainter p(&dp.Surface());
        dp.Setup(p);
        p.setPen(Qt::NoPen);
        p.setBrush(dp.MakeBrush(brush_));
        // For (0, 0, 10, 5) with a pen, the fill covers x 1 to 8 and y 1 to 3, inside an outline
        // along x 0 and 9, y 0 and 4. With the null pen it covers x 0 to 8 and y 0 to 3.
        if (pen_.style == PenStyle::Null)
            p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        else
            p.drawRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2));
        if (pen_.style != PenStyle::Null && !ThinPen(pen_)) {
            p.setPen(dp.MakePen(pen_));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        }
    }
    if (ThinPen(pen_))
        PlotClosed(dp, {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}});
    dp.Finish();
}

void DeviceContext::Ellipse(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top)
        return;
    DcPainter dp(*this);
    {
        QPainter p(&dp.Surface());
        dp.Setup(p);
        p.setPen(dp.MakePen(pen_));
        p.setBrush(dp.MakeBrush(brush_));
        p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    }
    dp.Finish();
}

void DeviceContext::FillRect(const Rect& r, const Brush& brush) {
    if (r.IsEmpty())
        return;
    // FillRect ignores the mix mode, as on the device.
    Rop2 saved = std::exchange(rop2_, Rop2::CopyPen);
    {
        // Must come after the switch to copy, since the constructor reads the mix mode. It then
        // paints on the target itself, so no Finish is needed.
        DcPainter dp(*this);
        QPainter p(&dp.Surface());
        dp.Setup(p);
        p.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), dp.MakeBrush(brush));
    }
    rop2_ = saved;
}

void DeviceContext::FillSolidRect(const Rect& r, ColorRef c) {
    FillRect(r, Brush::SolidColor(c));
}

// Returns the pixel as it stands after mixing, which may differ from c; a clipped pixel returns
// its old colour.
ColorRef DeviceContext::SetPixel(int x, int y, ColorRef c) {
    DcPainter dp(*this);
    dp.Plot(x, y, 0xFF000000u | ToQColor(c).rgb());
    dp.Finish();
    return GetPixel(x, y);
}

ColorRef DeviceContext::GetPixel(int x, int y) const {
    return target_->GetPixel(x + origin_.x, y + origin_.y);
}

Size DeviceContext::GetTextExtent(const std::wstring& text) const {
    QFontMetrics fm(FontAt(font_, dpi_));
    return Size{fm.horizontalAdvance(detail::ToQString(text)), fm.height()};
}

TextMetrics DeviceContext::GetTextMetrics() const {
    QFontMetrics fm(FontAt(font_, dpi_));
    TextMetrics tm;
    tm.ascent = fm.ascent();
    tm.descent = fm.descent();
    tm.height = fm.height();
    tm.averageCharWidth = fm.averageCharWidth();
    tm.maxCharWidth = fm.maxWidth();
    tm.externalLeading = fm.leading();
    return tm;
}

void DeviceContext::TextOut(int x, int y, const std::wstring& text) {
    QFont qf = FontAt(font_, dpi_);
    QFontMetrics fm(qf);
    QString s = detail::ToQString(text);
    int w = fm.horizontalAdvance(s), h = fm.height();
    int ox = 0, oy = 0; // top-left of the text cell relative to the reference point, before rotation
    // The flags are fields, not single bits: AlignCenter (6) contains AlignRight (2) and
    // AlignBaseline (24) contains AlignBottom (8), so the masked value is compared whole. Centred
    // text 50 wide gets ox = -25.
    if ((textAlign_ & 6) == AlignCenter)
        ox = -w / 2;
    else if ((textAlign_ & 6) == AlignRight)
        ox = -w;
    if ((textAlign_ & 24) == AlignBaseline)
        oy = -fm.ascent();
    else if ((textAlign_ & 24) == AlignBottom)
        oy = -h;
    DcPainter dp(*this);
    {
        QPainter p(&dp.Surface());
        dp.Setup(p);
        // Moving to (x, y) before rotating makes the reference point the pivot. Qt turns clockwise
        // for positive angles, so an escapement of 900 tenths becomes -90 degrees. The clip, set
        // earlier in Setup, does not rotate.
        p.translate(x, y);
        if (font_.escapement)
            p.rotate(-font_.escapement / 10.0);
        if (bkMode_ == BkMode::Opaque)
            p.fillRect(QRect(ox, oy, w, h), ToQColor(bkColor_));
        p.setFont(qf);
        p.setPen(ToQColor(textColor_));
        p.drawText(QPoint(ox, oy + fm.ascent()), s);
    }
    dp.Finish();
}

int DeviceContext::DrawText(const std::wstring& text, Rect& r, int flags) {
    QFont qf = FontAt(font_, dpi_);
    QFontMetrics fm(qf);
    QString s = detail::ToQString(text);
    int qflags = 0;
    if (flags & DtCenter)
        qflags |= Qt::AlignHCenter;
    else if (flags & DtRight)
        qflags |= Qt::AlignRight;
    else
        qflags |= Qt::AlignLeft;
    // Vertical centring and bottom alignment count only for a single line; other text starts at
    // the top.
    if (flags & DtSingleLine) {
        qflags |= Qt::TextSingleLine;
        if (flags & DtVCenter)
            qflags |= Qt::AlignVCenter;
        else if (flags & DtBottom)
            qflags |= Qt::AlignBottom;
        else
            qflags |= Qt::AlignTop;
    } else {
        qflags |= Qt::AlignTop;
    }
    if (flags & DtWordBreak)
        qflags |= Qt::TextWordWrap;
    if (!(flags & DtNoPrefix))
        qflags |= Qt::TextShowMnemonic;
    QRect area(r.left, r.top, r.Width(), r.Height());
    // Done before measuring, so DtCalcRect sees the shortened text, cut to the width r has on
    // entry.
    if (flags & DtEndEllipsis && flags & DtSingleLine)
        s = fm.elidedText(s, Qt::ElideRight, area.width());
    // Measures in a box meant to be too large to limit the text; only word breaking keeps r's
    // width, since lines must wrap there. Returns before anything is painted.
    if (flags & DtCalcRect) {
        QRect bound = fm.boundingRect(QRect(r.left, r.top, (flags & DtWordBreak) ? r.Width() : 100000, 100000),
                                      qflags & ~(Qt::AlignVCenter | Qt::AlignBottom), s);
        r.right = r.left + bound.width();
        r.bottom = r.top + bound.height();
        return bound.height();
    }
    QRect bound = fm.boundingRect(area, qflags, s);
    DcPainter dp(*this);
    {
        QPainter p(&dp.Surface());
        dp.Setup(p);
        // Intersecting keeps the clip that Setup installed; replacing it would let text escape the
        // context's own clip.
        if (!(flags & DtNoClip))
            p.setClipRect(area, Qt::IntersectClip);
        if (bkMode_ == BkMode::Opaque)
            p.fillRect(bound, ToQColor(bkColor_));
        p.setFont(qf);
        p.setPen(ToQColor(textColor_));
        p.drawText(area, qflags, s);
    }
    dp.Finish();
    return bound.height();
}

// The base is built before bitmap_, so its constructor may only store the address, not use the
// bitmap.
MemoryContext::MemoryContext(int width, int height, ColorRef fill, int dpi)
    : DeviceContext(bitmap_, dpi), bitmap_(width, height, fill) {
    target_ = &bitmap_;
}

} // namespace gdi
