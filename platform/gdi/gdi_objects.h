// Pens, brushes and fonts as values. A device context takes a copy when one is selected into it, so
// the caller keeps no object alive for the context and nothing is freed twice.
#pragma once

#include "platform/gdi/colour.h"

#include <array>
#include <cstdint>
#include <string>

namespace gdi {

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };

// A pen of `width` pixels (0 and 1 both draw one pixel). Dashed styles follow the platform: they are
// drawn dashed only one pixel wide; a wider dashed pen draws solid.
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    ColorRef color = Rgb(0, 0, 0);
};

enum class BrushStyle { Solid, Hollow, Pattern, Hatch };

enum class HatchStyle { Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross };

// A brush. Pattern: 8 x 8 one-bit rows, top row first, most significant bit leftmost; a 0 bit is
// painted in the context's text colour and a 1 bit in its background colour (left alone when the
// background mode is transparent). Hatch: lines in `color` over the background colour or mode.
// Patterns are aligned to the context's origin.
struct Brush {
    BrushStyle style = BrushStyle::Solid;
    ColorRef color = Rgb(255, 255, 255);
    std::array<std::uint8_t, 8> pattern{};
    HatchStyle hatch = HatchStyle::Horizontal;

    static Brush SolidColor(ColorRef c) { return Brush{BrushStyle::Solid, c, {}, HatchStyle::Horizontal}; }
    static Brush HollowBrush() { return Brush{BrushStyle::Hollow, 0, {}, HatchStyle::Horizontal}; }
    static Brush PatternBits(const std::array<std::uint8_t, 8>& rows) {
        return Brush{BrushStyle::Pattern, 0, rows, HatchStyle::Horizontal};
    }
    static Brush Hatched(HatchStyle h, ColorRef c) { return Brush{BrushStyle::Hatch, c, {}, h}; }
};

// A logical font. `height` < 0 is the character (em) height in pixels, > 0 the cell height, 0 the
// default (the dialog font's size). `weight` 100..900 (400 normal, 700 bold). `escapement` in tenths
// of a degree, counter-clockwise. "Arial" is drawn with Liberation Sans (fonts-liberation2), whose
// widths are Arial's; every other face name with DejaVu Sans, so that text measures the same on
// every machine.
struct Font {
    std::wstring face = L"MS Shell Dlg";
    int height = 0;
    int weight = 400;
    int escapement = 0;
    bool italic = false;
    bool underline = false;

    // The font of `tenthPoints` (80 = 8 pt) on a device of `dpiY` pixels per inch: character height
    // -MulDiv(tenthPoints, dpiY, 720), as the framework's point-font creation does.
    static Font FromTenthPoints(int tenthPoints, const std::wstring& face, int dpiY, int weight = 400);
};

// The pixel size of `points` at `dpi`, computed as the shell code does: in single precision
// dpi * points * (1/72 as a float), widened to double, plus 0.5, truncated toward zero.
int PointsToPixels(float points, int dpi);

// MulDiv: a * b / c rounded to the nearest integer (halves away from zero); -1 when c is 0.
int MulDiv(int a, int b, int c);

} // namespace gdi
