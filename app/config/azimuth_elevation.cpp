/*
 * Draws a polar sky plot and keeps it current by erasing and redrawing single symbols.
 * SetSatellites stores the raw records in current_, derives colour and bitmap for each slot, and
 * compares the result with drawn_, which holds what is on the screen. Since symbols and track
 * pixels are XOR-ed, the same drawing shows and removes them, so drawn_ must match the picture
 * exactly. Paint rebuilds everything from current_ and track_ and resets drawn_ to what it has
 * just painted.
 */
#include "app/config/azimuth_elevation.h"

#include "app/config/gnss_status_resources.h"
#include "platform/text/format.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_dc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Compares everything that DrawSymbol reads from a record. Colour and bitmap stand in for `used`
// and `signal1`, so Derive must have run on the new record first.
bool SameSymbol(const SkySatellite& a, const SkySatellite& b) {
    return a.number == b.number && a.azimuth == b.azimuth && a.elevation == b.elevation && a.colour == b.colour &&
           a.bitmapId == b.bitmapId;
}

} // namespace

CAzimuthElevation::CAzimuthElevation() {
    track_.fill(TrackPoint{});
}

void CAzimuthElevation::Layout(int clientWidth, int clientHeight) {
    // The drawing rectangle leaves 5 pixels left and right and 20 below, less 2 on every side.
    plot_ = {5 + 2, 0 + 2, clientWidth - 5 - 2, clientHeight - 20 - 2};
    centre_ = {(plot_.left + plot_.right) / 2, (plot_.top + plot_.bottom) / 2};
    // A client area of 240 by 268 gives a plot from (7, 2) to (233, 246), centre (120, 124) and
    // radius 113. A window smaller than the margins gets radius 0 rather than a negative one.
    radius_ = std::max(0, std::min(plot_.Width(), plot_.Height())) / 2.0;
}

// The zenith is the centre and the horizon the rim, with elevation spaced evenly between. Azimuth
// 0 points up and grows clockwise, hence the minus for y, which counts downwards on screen. With
// radius 90, azimuth 90 and elevation 30 give r = 60, a point 60 pixels right of the centre.
gdi::Point CAzimuthElevation::SkyPosition(int azimuth, int elevation) const {
    const double r = (90 - elevation) * radius_ / 90;
    return {centre_.x + static_cast<int>(r * std::sin(azimuth * kDegree)),
            centre_.y - static_cast<int>(r * std::cos(azimuth * kDegree))};
}

void CAzimuthElevation::OnSize(int width, int height) {
    Layout(width, height);
}

gdi::Font CAzimuthElevation::PlotFont(const gdi::DeviceContext& dc) const {
    return gdi::Font::FromTenthPoints(fontSize, L"Arial", dc.GetDeviceCaps(gdi::LogPixelsY));
}

const gdi::Bitmap* CAzimuthElevation::Symbol(int id) {
    if (id == 0)
        return nullptr;
    // Each id is loaded once. A failed load stays in the map as a null bitmap, so it is not tried
    // again and the caller draws the cross instead. Map entries do not move on insertion, so a
    // returned pointer stays valid as more bitmaps are added.
    auto found = bitmaps_.find(id);
    if (found == bitmaps_.end())
        found = bitmaps_.emplace(id, ui::LoadBitmapResource(id)).first;
    return found->second.IsNull() ? nullptr : &found->second;
}

void CAzimuthElevation::Derive(int group, SkySatellite& s) const {
    const auto g = static_cast<std::size_t>(group);
    s.colour = s.used == 1 ? usedColour_[g] : unusedColour_[g];
    // A used satellite with signal1 of 0 takes entry 1 of its group, one with a signal entry 0,
    // and one not used entry 2.
    s.bitmapId = s.used == 1 ? bitmapIds_[g][s.signal1 != 0 ? 0 : 1] : bitmapIds_[g][2];
}

// Draws or erases, depending on whether the symbol is already there. Both calls must produce the
// same pixels, so a change of layout, font size or label format in between needs a full Paint.
void CAzimuthElevation::DrawSymbol(gdi::DeviceContext& dc, const SkySatellite& s) {
    // Nothing at (0, 0), nor above the zenith: what is never painted is never XOR-ed either, so a
    // later erase cannot leave a mark.
    if ((s.azimuth == 0 && s.elevation == 0) || s.elevation > 90)
        return;
    const gdi::Font font = PlotFont(dc);
    // The cell size depends on the font's metrics, so a one-pixel context measures the font before
    // the cell exists.
    gdi::MemoryContext probe(1, 1, 0, dc.GetDeviceCaps(gdi::LogPixelsY));
    probe.SelectFont(font);
    const gdi::TextMetrics tm = probe.GetTextMetrics();
    const int width = 5 * tm.maxCharWidth, height = 3 * tm.height;
    // The cell starts black because XOR with 0 leaves the plot as it is: only the symbol and its
    // label change pixels. For the same reason white, the bitmap's background, is left out of the
    // copy.
    gdi::MemoryContext cell(width, height, 0x000000, dc.GetDeviceCaps(gdi::LogPixelsY));
    cell.SelectFont(font);
    const gdi::Bitmap* bitmap = Symbol(s.bitmapId);
    int labelTop = tm.height / 2, anchor = 2;
    if (bitmap != nullptr) {
        cell.TransparentBlt((width - bitmap->Width()) / 2, 0, bitmap->Width(), bitmap->Height(), *bitmap, 0, 0,
                            bitmap->Width(), bitmap->Height(), gdi::Rgb(255, 255, 255));
        labelTop = bitmap->Height();
        anchor = bitmap->Height() / 2;
    } else {
        // GDI lines omit their end point, so these two strokes make a cross 5 pixels wide and
        // high. Its middle row is 2, the anchor that is placed on the sky position.
        cell.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, symbolPen_});
        cell.MoveTo(width / 2 - 2, 0);
        cell.LineTo(width / 2 + 3, 5);
        cell.MoveTo(width / 2 + 2, 0);
        cell.LineTo(width / 2 - 3, 5);
    }
    cell.SetBkMode(gdi::BkMode::Transparent);
    cell.SetTextColor(s.colour);
    cell.SetTextAlign(gdi::AlignCenter | gdi::AlignTop);
    cell.TextOut(width / 2, labelTop, text::Format(labelFormat.c_str(), s.number));
    const gdi::Point at = SkyPosition(s.azimuth, s.elevation);
    dc.BitBlt(at.x - width / 2, at.y - anchor, width, height, cell, 0, 0, gdi::Rop::SrcInvert);
}

void CAzimuthElevation::XorTrackPixel(gdi::DeviceContext& dc, const TrackPoint& p) const {
    const gdi::Point at = SkyPosition(p.azimuth, p.elevation);
    dc.SetPixel(at.x, at.y, dc.GetPixel(at.x, at.y) ^ trackColour_);
}

void CAzimuthElevation::AddTrackPoint(gdi::DeviceContext* dc, int azimuth, int elevation) {
    // A position already in the ring is not added again: a second XOR of its pixel would remove it
    // from the plot.
    for (const TrackPoint& p : track_)
        if (p.azimuth == azimuth && p.elevation == elevation)
            return;
    track_[static_cast<std::size_t>(trackIndex_)] = {azimuth, elevation};
    // The slot after the newest is kept free: the oldest point goes when the ring is full.
    const int next = (trackIndex_ + 1) % kTrackSize;
    TrackPoint& oldest = track_[static_cast<std::size_t>(next)];
    // The pixel must be erased before the slot is reset, as the reset loses its coordinates. At
    // index 3499 the next slot is 0, and the ring starts over.
    if (oldest.azimuth != -1) {
        if (dc != nullptr && showTrack_)
            XorTrackPixel(*dc, oldest);
        oldest = TrackPoint{};
    }
    // With the track hidden or no context the point is still recorded, so a later Paint can show
    // it.
    if (dc != nullptr && showTrack_)
        XorTrackPixel(*dc, track_[static_cast<std::size_t>(trackIndex_)]);
    trackIndex_ = next;
}

void CAzimuthElevation::SetSatellites(gdi::DeviceContext* dc, const SkySatellites& records, bool update) {
    current_ = records;
    // Without `update` the screen and drawn_ stay as they are; the new records show at the next
    // Paint or updating call.
    if (!update)
        return;
    std::unique_ptr<ui::WindowDC> own;
    if (dc == nullptr && IsCreated()) {
        own = std::make_unique<ui::WindowDC>(*this);
        dc = &own->Context();
    }
    for (int g = 0; g < gnss_status::kGroups; ++g) {
        if (!(mask_ & gnss_status::GroupMask(g)))
            continue;
        for (int slot = 0; slot < gnss_status::kSlots; ++slot) {
            // Worked on as a copy, so current_ keeps the records as they came in.
            SkySatellite now = current_[static_cast<std::size_t>(g)][static_cast<std::size_t>(slot)];
            Derive(g, now);
            SkySatellite& last = drawn_[static_cast<std::size_t>(g)][static_cast<std::size_t>(slot)];
            if (SameSymbol(now, last))
                continue;
            // The old symbol is erased from its stored record, with the old position and colours,
            // before the new one is drawn. Number 0 marks an empty slot, which has nothing to
            // erase or draw.
            if (last.number != 0 && dc != nullptr)
                DrawSymbol(*dc, last);
            if (now.number != 0) {
                if (dc != nullptr)
                    DrawSymbol(*dc, now);
                AddTrackPoint(dc, now.azimuth, now.elevation);
            }
            last = now;
        }
    }
}

void CAzimuthElevation::ShowTrack(bool show) {
    showTrack_ = show;
    Invalidate();
}

void CAzimuthElevation::SetSymbolBitmaps(int groupA, const int (&idsA)[3], int groupB, const int (&idsB)[3]) {
    for (int i = 0; i < 3; ++i) {
        // The mask keeps the group index within 0 to 3, so group 5 would write to group 1.
        bitmapIds_[static_cast<std::size_t>(groupA & 3)][static_cast<std::size_t>(i)] = idsA[i];
        bitmapIds_[static_cast<std::size_t>(groupB & 3)][static_cast<std::size_t>(i)] = idsB[i];
    }
    Invalidate();
}

void CAzimuthElevation::Paint(gdi::DeviceContext& dc) {
    const gdi::Rect client{0, 0, dc.Target().Width(), dc.Target().Height()};
    dc.FillSolidRect(client, gdi::Rgb(255, 255, 255));
    // Grid: filled rings from the horizon inwards, then the spokes with their labels.
    dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, gridPen_});
    dc.SelectBrush(gdi::Brush::SolidColor(gridBackground_));
    dc.SetBkColor(gridBackground_);
    dc.SetTextColor(gridText_);
    dc.SelectFont(PlotFont(dc));
    // A step of 0 or less would keep the loop from ending, so 1 is the least.
    const int step = std::max(1, ringStep);
    for (int e = 0; e < 90; e += step) {
        // Each ellipse is filled, so the largest has to come first or it would cover the inner
        // ones. Radius 90 and a step of 15 give 90, 75, 60, 45, 30 and 15.
        const int r = static_cast<int>(radius_ - e * radius_ / 90);
        dc.Ellipse(centre_.x - r, centre_.y - r, centre_.x + r, centre_.y + r);
    }
    const int azStep = std::max(1, azimuthStep);
    for (int a = 0; a < 360; a += azStep) {
        const gdi::Point edge = SkyPosition(a, 0);
        dc.MoveTo(centre_.x, centre_.y);
        dc.LineTo(edge.x, edge.y);
    }
    dc.SetBkMode(gdi::BkMode::Opaque);
    dc.SetTextAlign(gdi::AlignLeft | gdi::AlignTop);
    // Labels follow in a loop of their own, so their opaque background lies over all the spokes.
    for (int a = 0; a < 360; a += azStep) {
        std::wstring label = text::Format(L"%d", a);
        // Azimuths 0, 90, 180 and 270 take the strings IDS_SKY_NORTH + 0 to + 3, so those four ids
        // must be consecutive.
        if (a % 90 == 0)
            label = ui::LoadString(IDS_SKY_NORTH + a / 90);
        const gdi::Point at = SkyPosition(a, labelElevation);
        const gdi::Size size = dc.GetTextExtent(label);
        dc.TextOut(at.x - size.cx / 2, at.y - size.cy / 2, label);
    }
    // Track and symbols come after the grid because their XOR works on the pixels already there.
    if (showTrack_)
        for (const TrackPoint& p : track_)
            if (p.azimuth != -1)
                XorTrackPixel(dc, p);
    // What is painted now is what later updates erase.
    drawn_ = SkySatellites{};
    for (int g = 0; g < gnss_status::kGroups; ++g) {
        if (!(mask_ & gnss_status::GroupMask(g)))
            continue;
        for (int slot = 0; slot < gnss_status::kSlots; ++slot) {
            SkySatellite s = current_[static_cast<std::size_t>(g)][static_cast<std::size_t>(slot)];
            if (s.number == 0)
                continue;
            Derive(g, s);
            DrawSymbol(dc, s);
            drawn_[static_cast<std::size_t>(g)][static_cast<std::size_t>(slot)] = s;
        }
    }
}

void CAzimuthElevation::OnPaint(gdi::DeviceContext& dc) {
    // Painted off-screen and copied in one transfer.
    gdi::MemoryContext buffer(dc.Target().Width(), dc.Target().Height(), gdi::Rgb(255, 255, 255),
                              dc.GetDeviceCaps(gdi::LogPixelsY));
    Paint(buffer);
    dc.BitBlt(0, 0, buffer.Target().Width(), buffer.Target().Height(), buffer, 0, 0, gdi::Rop::SrcCopy);
}
