// CLayerListCtrl: the owner-drawn list of the layers page. Each row shows a check box (ticked = the
// layer is shown), a sample of the layer (its point symbol, a line in its pen, its fill pattern in
// its colour, or a picture for a raster layer) and its name. A tap inside the check-box cell toggles
// the row's flag; the flags stay in the list until the page applies them. Sizes are in points, turned
// into screen pixels at each drawing. Rows and flags beyond index 999 are ignored.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/image_list.h"
#include "platform/ui/list_view.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What one row draws.
struct LayerRowInfo {
    int kind = 0;     // 0 vector, 1 raster
    int geometry = 0; // 0 points, 1 lines, 2 areas
    std::wstring name;
    int symbolIndex = 0;
    gdi::ColorRef colour = 0;
    int penWidth = 1;
    int penStyle = 0; // 0 solid, 1 dash
    // 8 x 8 one-bit rows, two bytes a row (the first used): a 0 bit takes the colour.
    std::array<std::uint8_t, 16> fillPattern{};
};

// A brush described as the platform's LOGBRUSH: style 0 solid, 1 hollow, 6 a packed one-bit
// pattern bitmap (with colour usage 0); `pattern` holds the bitmap's rows, two bytes a row.
struct BrushDescription {
    int style = 0;
    gdi::ColorRef colour = 0;
    int usage = 0;
    std::array<std::uint8_t, 16> pattern{};
};
// The brush of a description; false for a style that gives none.
bool BrushFromDescription(const BrushDescription& description, gdi::Brush& brush);

// The one-pixel outline of `rect` as four one-pixel strips filled with `brush` (top, right, bottom,
// left); 0 as soon as a strip cannot be filled, else 1.
int DrawRectFrame(gdi::DeviceContext& dc, const gdi::Rect& rect, const gdi::Brush& brush);

class CLayerListCtrl : public ui::ListView {
public:
    static constexpr int kMaxRows = 1000;

    CLayerListCtrl();

    void SetSymbolImageList(const gdi::ImageList* symbols) { symbols_ = symbols; }
    void SetRow(int row, const LayerRowInfo& info);
    const LayerRowInfo& GetRow(int row) const;

    bool GetCheckFlag(int row) const;
    void SetCheckFlag(int row, bool checked);
    // Makes room for a flag at `row`: the flags from `row` on move up one place, the last is lost.
    void InsertCheckFlag(int row);
    // Takes out the flag at `row`: the flags above move down, the last becomes 0.
    void RemoveCheckFlag(int row);

    // The check-box cell of a row: from the row's left edge, 11.25 points wide.
    static int CheckCellWidth();

    void OnDrawItem(gdi::DeviceContext& dc, int row, const ui::Rect& rect, bool selected, bool focused) override;
    void OnAttached() override;
    bool OnStylusDown(ui::Point p) override;

protected:
    // The click is the list's own: the parent never sees it.
    bool OnReflectedNotify(const ui::NotifyInfo& info) override;

private:
    void DrawSample(gdi::DeviceContext& dc, const LayerRowInfo& info, const ui::Rect& square, gdi::ColorRef background);

    std::array<std::uint8_t, kMaxRows> checks_{};
    std::vector<LayerRowInfo> rows_;
    const gdi::ImageList* symbols_ = nullptr;
    gdi::Bitmap checked_, unchecked_, raster_;
};
