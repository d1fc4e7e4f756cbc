/*
 * Draws a list of layers, each row with a check picture, a small sample of the layer's look and
 * its name, and lets a tap on the check cell flip the mark. Row data sits in rows_ and marks in
 * checks_, two separate tables limited to kMaxRows, so code that inserts or removes rows must
 * shift the marks through InsertCheckFlag and RemoveCheckFlag. OnAttached loads the pictures and
 * turns on owner drawing; OnDrawItem then reads both tables for each row it paints.
 */
#include "app/forms/layer_list_ctrl.h"

#include "app/forms/layer_form_ids.h"
#include "app/forms/layer_form_metrics.h"
#include "platform/gdi/colour.h"
#include "platform/ui/resources.h"

#include <algorithm>

using layer_forms::PointsX;
using layer_forms::PointsY;

namespace {

// The colour DrawPicture treats as transparent, so the row background shows through white parts of
// a picture.
constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);

// The 8 x 8 rows of a pattern bitmap of two bytes a row.
std::array<std::uint8_t, 8> PatternRows(const std::array<std::uint8_t, 16>& bytes) {
    // Only the first byte of each pair holds pattern pixels: bytes 0, 2, 4 up to 14 are taken and
    // the odd ones dropped.
    std::array<std::uint8_t, 8> rows{};
    for (int i = 0; i < 8; ++i)
        rows[static_cast<size_t>(i)] = bytes[static_cast<size_t>(2 * i)];
    return rows;
}

void DrawPicture(gdi::DeviceContext& dc, const gdi::Bitmap& picture, int x, int y, int size) {
    if (!picture.IsNull())
        dc.TransparentBlt(x, y, size, size, picture, 0, 0, picture.Width(), picture.Height(), kWhite);
}

} // namespace

// Returns false for a description it cannot turn into a brush and leaves brush as it was, so
// callers must test the result before painting.
bool BrushFromDescription(const BrushDescription& description, gdi::Brush& brush) {
    switch (description.style) {
    case 0:
        brush = gdi::Brush::SolidColor(description.colour);
        return true;
    case 1:
        brush = gdi::Brush::HollowBrush();
        return true;
    case 6:
        if (description.usage != 0)
            return false;
        brush = gdi::Brush::PatternBits(PatternRows(description.pattern));
        return true;
    default:
        return false;
    }
}

// Draws a frame one pixel wide inside rect, whose right and bottom edges are exclusive: for 0, 0,
// 10, 5 the right strip covers column 9 and the bottom strip row 4. An empty or inverted rect
// draws nothing and returns 0.
int DrawRectFrame(gdi::DeviceContext& dc, const gdi::Rect& rect, const gdi::Brush& brush) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return 0;
    const gdi::Rect strips[] = {{rect.left, rect.top, rect.right, rect.top + 1},
                                {rect.right - 1, rect.top, rect.right, rect.bottom},
                                {rect.left, rect.bottom - 1, rect.right, rect.bottom},
                                {rect.left, rect.top, rect.left + 1, rect.bottom}};
    for (const gdi::Rect& strip : strips)
        dc.FillRect(strip, brush);
    return 1;
}

CLayerListCtrl::CLayerListCtrl() : rows_(kMaxRows) {}

void CLayerListCtrl::OnAttached() {
    ui::ListView::OnAttached();
    const bool vga = layer_forms::IsVga();
    checked_ = ui::LoadBitmapResource(vga ? IDB_CHECKED32 : IDB_CHECKED16);
    unchecked_ = ui::LoadBitmapResource(vga ? IDB_UNCHECKED32 : IDB_UNCHECKED16);
    raster_ = ui::LoadBitmapResource(vga ? IDB_RASTER32 : IDB_RASTER16);
    SetOwnerDraw(true);
    // Four pixels more than the picture: rows are 36 pixels high with large pictures and 20 with
    // small ones.
    SetRowHeight((vga ? 32 : 16) + 4);
}

// The data is kept even if the list has no such row yet; the item text is set only when the row
// exists.
void CLayerListCtrl::SetRow(int row, const LayerRowInfo& info) {
    if (row < 0 || row >= kMaxRows)
        return;
    rows_[static_cast<size_t>(row)] = info;
    if (row < GetItemCount())
        SetItemText(row, 0, info.name);
}

const LayerRowInfo& CLayerListCtrl::GetRow(int row) const {
    // Stands in for rows out of range, so that a reference can be returned in any case.
    static const LayerRowInfo none;
    return row >= 0 && row < kMaxRows ? rows_[static_cast<size_t>(row)] : none;
}

bool CLayerListCtrl::GetCheckFlag(int row) const {
    return row >= 0 && row < kMaxRows && checks_[static_cast<size_t>(row)] != 0;
}

void CLayerListCtrl::SetCheckFlag(int row, bool checked) {
    if (row >= 0 && row < kMaxRows)
        checks_[static_cast<size_t>(row)] = checked ? 1 : 0;
}

// Moves the marks from row on down by one and drops the last. The mark at row itself keeps its old
// value: 1, 0, 1 with row 1 becomes 1, 0, 0, 1. The caller sets the new row's mark afterwards.
void CLayerListCtrl::InsertCheckFlag(int row) {
    if (row < 0 || row >= kMaxRows)
        return;
    std::copy_backward(checks_.begin() + row, checks_.end() - 1, checks_.end());
}

void CLayerListCtrl::RemoveCheckFlag(int row) {
    if (row < 0 || row >= kMaxRows)
        return;
    std::copy(checks_.begin() + row + 1, checks_.end(), checks_.begin() + row);
    checks_.back() = 0;
}

int CLayerListCtrl::CheckCellWidth() {
    return PointsX(11.25f);
}

void CLayerListCtrl::OnDrawItem(gdi::DeviceContext& dc, int row, const ui::Rect& rect, bool selected, bool focused) {
    const gdi::ColorRef background = gdi::GetSysColor(selected ? gdi::SysHighlight : gdi::SysWindow);
    const gdi::ColorRef windowText = gdi::GetSysColor(gdi::SysWindowText);
    // Inverts the three colour bytes for a selected row: black text (0) becomes white (0xFFFFFF).
    const gdi::ColorRef text = selected ? (~windowText & 0xFFFFFF) : windowText;
    dc.FillSolidRect(rect, background);
    const int height = rect.bottom - rect.top;

    const int checkSize = layer_forms::IsVga() ? 32 : 16;
    DrawPicture(dc, GetCheckFlag(row) ? checked_ : unchecked_, rect.left + PointsX(1.5f),
                rect.top + (height - checkSize) / 2, checkSize);

    const LayerRowInfo& info = GetRow(row);
    const int side = PointsY(10.5f);
    const int left = rect.left + PointsX(12.0f + 7.5f);
    const int top = rect.top + (height - side) / 2;
    // Drawn before the name because a fill sample changes the text colour and background mode,
    // which are set again below.
    DrawSample(dc, info, gdi::Rect{left, top, left + PointsX(10.5f), top + side}, background);

    ui::Rect name = rect;
    // At 96 dpi this is 30 + 16 + 1 = 47 pixels from the row's left edge, clear of the sample,
    // which spans 26 to 40.
    name.left = rect.left + PointsX(7.5f + 12.0f + 3.0f) + PointsX(12.0f) + 1;
    dc.SetTextColor(text);
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.DrawText(info.name, name, gdi::DtLeft | gdi::DtVCenter | gdi::DtSingleLine | gdi::DtNoPrefix);

    if (focused) {
        dc.SetTextColor(text);
        dc.SetBkColor(background);
        dc.SetBkMode(gdi::BkMode::Opaque);
        // The alternating bits give a dotted frame; opaque mode paints the gaps in the row's
        // background colour.
        DrawRectFrame(dc, rect, gdi::Brush::PatternBits({0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}));
    }
}

void CLayerListCtrl::DrawSample(gdi::DeviceContext& dc, const LayerRowInfo& info, const ui::Rect& square,
                                gdi::ColorRef background) {
    if (info.kind == 1) {
        const int size = layer_forms::IsVga() ? 32 : 16;
        DrawPicture(dc, raster_, square.left, square.top + (square.bottom - square.top - size) / 2, size);
        return;
    }
    switch (info.geometry) {
    case 0:
        // Without a symbol set a point layer shows an empty sample.
        if (symbols_ != nullptr)
            symbols_->Draw(dc, info.symbolIndex, square.left, square.top);
        break;
    case 1: {
        const gdi::Pen old = dc.SelectPen(
            gdi::Pen{info.penStyle == 1 ? gdi::PenStyle::Dash : gdi::PenStyle::Solid, info.penWidth, info.colour});
        dc.MoveTo(square.left, square.bottom - 1);
        dc.LineTo(square.right - 1, square.top);
        // Puts the previous pen back so that later drawing on this context is not done with the
        // layer's pen.
        dc.SelectPen(old);
        break;
    }
    case 2: {
        // Pattern bits of 0 take the layer's colour (the text colour), bits of 1 the row behind.
        BrushDescription fill;
        fill.style = 6;
        fill.pattern = info.fillPattern;
        gdi::Brush brush;
        if (BrushFromDescription(fill, brush)) {
            dc.SetTextColor(info.colour);
            dc.SetBkColor(background);
            dc.SetBkMode(gdi::BkMode::Opaque);
            dc.FillRect(square, brush);
        }
        BrushDescription outline;
        outline.colour = info.colour;
        if (BrushFromDescription(outline, brush))
            DrawRectFrame(dc, square, brush);
        break;
    }
    default:
        break;
    }
}

bool CLayerListCtrl::OnStylusDown(ui::Point p) {
    const int row = HitTest(p);
    // The position is measured from the row's own left edge. HitTest may give a row outside the
    // list, so the range is checked before GetItemRect is called.
    if (row >= 0 && row < GetItemCount() && p.x - GetItemRect(row).left < CheckCellWidth()) {
        SetCheckFlag(row, !GetCheckFlag(row));
        Invalidate();
    }
    return false; // the list selects the row as for any tap
}

// Row clicks are reported as handled here and do not reach the base class; other notifications
// pass on.
bool CLayerListCtrl::OnReflectedNotify(const ui::NotifyInfo& info) {
    if (info.code == ui::Notify::RowClick)
        return true;
    return ui::ListView::OnReflectedNotify(info);
}
