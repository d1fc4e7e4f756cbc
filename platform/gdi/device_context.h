// Device contexts: the drawing state (pen, brush, font, colours, background mode, mix mode, clip,
// origin) over a bitmap. A window's paint context draws into the window's buffer; a memory context
// owns its bitmap. Drawing is aliased like the device's, so results are exact to the pixel; the
// XOR mix (`Rop2::XorPen`) combines each pixel exactly, so drawing twice restores the original.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/geometry.h"

#include <string>
#include <vector>

namespace gdi {

class ImageList;

enum class BkMode { Transparent = 1, Opaque = 2 };

// Mix modes for pens and brushes (R2_*).
enum class Rop2 {
    Black = 1,
    NotMergePen = 2,
    MaskNotPen = 3,
    NotCopyPen = 4,
    MaskPenNot = 5,
    Not = 6,
    XorPen = 7,
    NotMaskPen = 8,
    MaskPen = 9,
    NotXorPen = 10,
    Nop = 11,
    MergeNotPen = 12,
    CopyPen = 13,
    MergePenNot = 14,
    MergePen = 15,
    White = 16
};

// Raster operations of the block copies.
enum class Rop { SrcCopy, SrcPaint, SrcAnd, SrcInvert, SrcErase, NotSrcCopy, DstInvert, Blackness, Whiteness, PatCopy };

// Text alignment of TextOut (TA_*): one horizontal and one vertical flag.
enum TextAlign { AlignLeft = 0, AlignRight = 2, AlignCenter = 6, AlignTop = 0, AlignBottom = 8, AlignBaseline = 24 };

// DrawText format flags (DT_*).
enum DrawTextFlags {
    DtLeft = 0x0,
    DtCenter = 0x1,
    DtRight = 0x2,
    DtVCenter = 0x4,
    DtBottom = 0x8,
    DtWordBreak = 0x10,
    DtSingleLine = 0x20,
    DtNoClip = 0x100,
    DtCalcRect = 0x400,
    DtNoPrefix = 0x800,
    DtEndEllipsis = 0x8000
};

// Device capabilities asked with GetDeviceCaps.
enum DeviceCap { HorzSize = 4, VertSize = 6, HorzRes = 8, VertRes = 10, LogPixelsX = 88, LogPixelsY = 90 };

// The physical display every context stands for: its size in pixels and in millimetres. HORZSIZE
// and VERTSIZE answer the millimetres (rounded); the drawing code that needs the exact pixel size
// reads this record. By default a 480 x 640 screen of 192 pixels per inch (63.5 x 84.67 mm); the
// window layer sets it from its screen metrics.
struct DisplayMetrics {
    int widthPixels = 480;
    int heightPixels = 640;
    double widthMillimetres = 63.5;
    double heightMillimetres = 640 * 25.4 / 192;
};
const DisplayMetrics& Display();
void SetDisplay(const DisplayMetrics& metrics);
// The display of `width` x `height` pixels at `dpiX`, `dpiY` pixels per inch.
DisplayMetrics DisplayFromDensity(int width, int height, int dpiX, int dpiY);

struct TextMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int averageCharWidth = 0;
    int maxCharWidth = 0;
    int externalLeading = 0;
};

class DeviceContext {
public:
    // A context drawing into `target`, which must outlive it. `dpi` answers LOGPIXELSX/Y.
    explicit DeviceContext(Bitmap& target, int dpi = 192);
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext();

    Bitmap& Target() { return *target_; }
    int GetDeviceCaps(int cap) const;

    // Selection returns the previous object, as the platform's SelectObject does.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Font SelectFont(const Font& font);
    const Pen& CurrentPen() const { return pen_; }
    const Brush& CurrentBrush() const { return brush_; }
    const Font& CurrentFont() const { return font_; }

    ColorRef SetTextColor(ColorRef c);
    ColorRef SetBkColor(ColorRef c);
    BkMode SetBkMode(BkMode m);
    Rop2 SetRop2(Rop2 r);
    int SetTextAlign(int align);
    ColorRef GetTextColor() const { return textColor_; }
    Rop2 GetRop2() const { return rop2_; }
    ColorRef GetBkColor() const { return bkColor_; }

    // Moves the drawing origin: logical (0, 0) lands on device (x, y).
    Point SetViewportOrg(int x, int y);
    Point GetViewportOrg() const { return origin_; }
    // Clipping to one rectangle (logical coordinates); an empty rectangle clears the clip.
    void SetClipRect(const Rect& r);
    void ClearClip();
    // The clip rectangle; false when nothing is clipped.
    bool GetClipRect(Rect& r) const {
        r = clip_;
        return clipped_;
    }

    Point MoveTo(int x, int y);
    // A line from the current position up to, not including, (x, y), which becomes the position.
    void LineTo(int x, int y);
    void Polyline(const std::vector<Point>& points);
    void Polygon(const std::vector<Point>& points);
    // Outlined with the pen and filled with the brush; right and bottom edges excluded.
    void Rectangle(int left, int top, int right, int bottom);
    void Ellipse(int left, int top, int right, int bottom);
    void FillRect(const Rect& r, const Brush& brush);
    void FillSolidRect(const Rect& r, ColorRef c);
    ColorRef SetPixel(int x, int y, ColorRef c);
    ColorRef GetPixel(int x, int y) const;

    // Text at (x, y) aligned by SetTextAlign; opaque mode fills the text's cell with the background
    // colour. Rotated by the font's escapement.
    void TextOut(int x, int y, const std::wstring& text);
    // Text in a rectangle by DT_* flags; returns the text height. DtCalcRect only measures, setting
    // the rectangle's right and bottom.
    int DrawText(const std::wstring& text, Rect& r, int flags);
    Size GetTextExtent(const std::wstring& text) const;
    TextMetrics GetTextMetrics() const;

    void BitBlt(int x, int y, int width, int height, const DeviceContext& src, int sx, int sy, Rop rop);
    void BitBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, Rop rop);
    // Nearest-pixel stretching copy, as the device's default stretch mode.
    void StretchBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw, int sh, Rop rop);
    // Copies (stretching when sizes differ) all pixels of `src` except those of `transparent`.
    void TransparentBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw, int sh,
                        ColorRef transparent);

protected:
    Bitmap* target_;

private:
    friend struct DcPainter;
    friend class ImageList;
    // The columns [first, last) of a transfer `width` wide at logical x that land on the bitmap and
    // inside the clip; false when none do.
    bool TargetColumns(int x, int width, int& first, int& last) const;
    // The same for the rows [first, last) of a transfer `height` high at logical y.
    bool TargetRows(int y, int height, int& first, int& last) const;
    int dpi_;
    Pen pen_;
    Brush brush_;
    Font font_;
    ColorRef textColor_ = Rgb(0, 0, 0);
    ColorRef bkColor_ = Rgb(255, 255, 255);
    BkMode bkMode_ = BkMode::Opaque;
    Rop2 rop2_ = Rop2::CopyPen;
    int textAlign_ = 0;
    Point origin_;
    Point position_;
    Rect clip_;
    bool clipped_ = false;
};

// A context that owns its bitmap: the off-screen buffers of the view and of layer drawing.
class MemoryContext : public DeviceContext {
public:
    MemoryContext(int width, int height, ColorRef fill = Rgb(255, 255, 255), int dpi = 192);
    Bitmap& GetBitmap() { return bitmap_; }

private:
    Bitmap bitmap_;
};

} // namespace gdi
