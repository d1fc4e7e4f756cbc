/*
 * Checks drawing into bitmaps and the cells of image lists pixel by pixel. Small cases compare
 * chosen pixels with colours worked out by hand; larger ones compare a whole picture with one
 * obtained another way, from a formula for each pixel or from Qt's own painter. Noise supplies
 * repeatable backgrounds on which stray or missing pixels show, and Same compares whole pictures.
 * A context writes straight into the bitmap it was made from, so the tests read that bitmap
 * without a further step.
 */
#include "platform/gdi/device_context.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/qt_bridge.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

using gdi::Rgb;

// The seed is fixed, so two calls with one size give the same picture and a failure can be
// repeated. The mask keeps 24 bits, a colour with a zero high byte.
gdi::Bitmap Noise(int w, int h) {
    gdi::Bitmap b(w, h);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, rng() & 0xFFFFFF);
    return b;
}

// Walks the size of `a` only, so both bitmaps must have the same size.
bool Same(const gdi::Bitmap& a, const gdi::Bitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

int CountPixels(const gdi::Bitmap& b, gdi::ColorRef c) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            n += b.GetPixel(x, y) == c;
    return n;
}

// A drawing step and the name that failure messages print for it.
struct Shape {
    const char* name;
    std::function<void(gdi::DeviceContext&)> draw;
};

// Built once, at the first call, and shared by reference. The shapes draw with the objects and
// raster mode the caller has set, except that the wide pen shape selects a pen of its own.
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"line", [](gdi::DeviceContext& dc) { dc.MoveTo(3, 4), dc.LineTo(50, 37); }},
        {"polyline",
         [](gdi::DeviceContext& dc) {
             dc.Polyline({{1, 1}, {40, 10}, {40, 40}, {1, 1}});
         }},
        {"rectangle", [](gdi::DeviceContext& dc) { dc.Rectangle(5, 5, 45, 30); }},
        {"ellipse", [](gdi::DeviceContext& dc) { dc.Ellipse(2, 8, 58, 40); }},
        {"polygon",
         [](gdi::DeviceContext& dc) {
             dc.Polygon({{30, 2}, {58, 44}, {2, 44}});
         }},
        {"wide pen",
         [](gdi::DeviceContext& dc) {
             dc.SelectPen({gdi::PenStyle::Solid, 5, Rgb(255, 0, 0)});
             dc.Polyline({{5, 40}, {30, 5}, {55, 40}});
         }},
        {"text", [](gdi::DeviceContext& dc) { dc.TextOut(2, 2, L"XOR 123"); }},
    };
    return shapes;
}

// XOR is its own inverse: d ^ s ^ s is d for every colour, so the second drawing has to undo the
// first as long as both touch the same pixels.
TEST(DeviceContext, xor_drawing_twice_restores_every_pixel) {
    for (const Shape& s : Shapes()) {
        gdi::Bitmap original = Noise(60, 48);
        gdi::Bitmap canvas = original;
        gdi::DeviceContext dc(canvas);
        dc.SetRop2(gdi::Rop2::XorPen);
        dc.SelectPen({gdi::PenStyle::Solid, 1, Rgb(0, 255, 0)});
        dc.SelectBrush(gdi::Brush::SolidColor(Rgb(0, 0, 255)));
        dc.SetTextColor(Rgb(255, 255, 0));
        s.draw(dc);
        // Without this check a shape that draws nothing would pass the restore check below.
        EXPECT_FALSE(Same(canvas, original)) << s.name << " drew nothing";
        s.draw(dc);
        EXPECT_TRUE(Same(canvas, original)) << s.name;
    }
}

// In hexadecimal, pen F0, 0F, FF on canvas 12, 34, 56 gives E2, 3B, A9 by XOR, and the complement
// of that is 1D, C4, 56.
TEST(DeviceContext, xor_pen_combines_each_channel_exactly) {
    gdi::Bitmap canvas(20, 5, Rgb(0x12, 0x34, 0x56));
    gdi::DeviceContext dc(canvas);
    dc.SetRop2(gdi::Rop2::XorPen);
    dc.SelectPen({gdi::PenStyle::Solid, 1, Rgb(0xF0, 0x0F, 0xFF)});
    dc.MoveTo(0, 2);
    dc.LineTo(10, 2);
    EXPECT_EQ(canvas.GetPixel(4, 2), Rgb(0x12 ^ 0xF0, 0x34 ^ 0x0F, 0x56 ^ 0xFF));
    // The second line goes to row 3, which the first has not changed. In the expected colour, ~
    // also sets the high bits of the int, so each channel is cut back to 8 bits.
    dc.SetRop2(gdi::Rop2::NotXorPen);
    dc.MoveTo(0, 3);
    dc.LineTo(10, 3);
    EXPECT_EQ(canvas.GetPixel(4, 3), Rgb(~(0x12 ^ 0xF0) & 0xFF, ~(0x34 ^ 0x0F) & 0xFF, ~(0x56 ^ 0xFF) & 0xFF));
}

// The line from x 0 to x 10 covers 0 to 9. A dash is 18 pixels on and 6 off, so the gaps of the
// 48-pixel line are x 18 to 23 and 42 to 47.
TEST(DeviceContext, line_leaves_out_its_end_point_and_dashes_repeat_every_24_pixels) {
    gdi::Bitmap canvas(60, 3);
    gdi::DeviceContext dc(canvas);
    dc.SelectPen({gdi::PenStyle::Solid, 1, Rgb(0, 0, 0)});
    dc.MoveTo(0, 0);
    dc.LineTo(10, 0);
    EXPECT_EQ(canvas.GetPixel(9, 0), Rgb(0, 0, 0));
    EXPECT_EQ(canvas.GetPixel(10, 0), Rgb(255, 255, 255));

    dc.SelectPen({gdi::PenStyle::Dash, 1, Rgb(0, 0, 0)});
    dc.MoveTo(0, 2);
    dc.LineTo(48, 2);
    for (int x = 0; x < 48; ++x)
        EXPECT_EQ(canvas.GetPixel(x, 2) == Rgb(0, 0, 0), x % 24 < 18) << x;
}

TEST(DeviceContext, pattern_brush_paints_zero_bits_in_text_colour_and_ones_in_background) {
    // Rows 2 and 6 are all 0 bits and the others all 1 bits, so the column of a probed pixel does
    // not matter.
    const std::array<std::uint8_t, 8> rows = {0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};
    for (gdi::BkMode mode : {gdi::BkMode::Opaque, gdi::BkMode::Transparent}) {
        gdi::Bitmap canvas(16, 16, Rgb(9, 9, 9));
        gdi::DeviceContext dc(canvas);
        dc.SetTextColor(Rgb(255, 0, 0));
        dc.SetBkColor(Rgb(255, 255, 255));
        dc.SetBkMode(mode);
        // The null pen draws no outline, so the brush alone decides the pixels.
        dc.SelectPen({gdi::PenStyle::Null, 0, 0});
        dc.SelectBrush(gdi::Brush::PatternBits(rows));
        dc.Rectangle(0, 0, 17, 17);
        EXPECT_EQ(canvas.GetPixel(3, 2), Rgb(255, 0, 0));
        EXPECT_EQ(canvas.GetPixel(5, 10), Rgb(255, 0, 0)); // row 10 is pattern row 2, aligned to the origin
        EXPECT_EQ(canvas.GetPixel(3, 3), mode == gdi::BkMode::Opaque ? Rgb(255, 255, 255) : Rgb(9, 9, 9));
    }
}

TEST(DeviceContext, block_copies_honour_transparency_stretch_and_monochrome_colours) {
    gdi::Bitmap src(2, 2, Rgb(255, 255, 255));
    src.SetPixel(0, 0, Rgb(10, 20, 30));
    src.SetPixel(1, 1, Rgb(40, 50, 60));

    gdi::Bitmap canvas(8, 8, Rgb(1, 2, 3));
    gdi::DeviceContext dc(canvas);
    // Each source pixel covers a 2 x 2 block: canvas (1, 1) comes from source (0, 0), (3, 0) from
    // (1, 0) and (3, 3) from (1, 1).
    dc.TransparentBlt(0, 0, 4, 4, src, 0, 0, 2, 2, Rgb(255, 255, 255));
    EXPECT_EQ(canvas.GetPixel(1, 1), Rgb(10, 20, 30)); // doubled
    EXPECT_EQ(canvas.GetPixel(3, 0), Rgb(1, 2, 3));    // white left alone
    EXPECT_EQ(canvas.GetPixel(3, 3), Rgb(40, 50, 60));

    // Partly off the canvas, under a viewport origin and a clip: only what lands inside both changes.
    {
        gdi::Bitmap target(6, 6, Rgb(1, 2, 3));
        gdi::DeviceContext shifted(target);
        shifted.SetViewportOrg(-1, 2);
        // Logical x 0 falls on device x -1, off the bitmap, so device column 0 is the only one
        // that can change.
        shifted.SetClipRect({0, -2, 2, 3});
        shifted.TransparentBlt(-1, -3, 4, 4, src, 0, 0, 2, 2, Rgb(255, 255, 255));
        // Logical (x, y) lands on (x - 1, y + 2); the clip keeps logical x 0 and 1, y -2 to 2.
        EXPECT_EQ(target.GetPixel(0, 1), Rgb(40, 50, 60)); // logical (1, -1): source (1, 1)
        EXPECT_EQ(target.GetPixel(0, 2), Rgb(40, 50, 60)); // logical (1, 0): source (1, 1)
        EXPECT_EQ(target.GetPixel(0, 0), Rgb(1, 2, 3));    // logical (1, -2): source (1, 0) is white
        EXPECT_EQ(target.GetPixel(1, 1), Rgb(1, 2, 3));    // logical (2, -1): clipped
        EXPECT_EQ(target.GetPixel(0, 3), Rgb(1, 2, 3));    // below the copy
        // A plain copy there, from source (0, 1): rows beyond the bitmap come as black.
        shifted.BitBlt(0, -2, 3, 2, src, 0, 1, gdi::Rop::SrcCopy);
        EXPECT_EQ(target.GetPixel(0, 0), Rgb(40, 50, 60)); // logical (1, -2): source (1, 1)
        EXPECT_EQ(target.GetPixel(0, 1), Rgb(0, 0, 0));    // logical (1, -1): source (1, 2), beyond
        EXPECT_EQ(target.GetPixel(1, 0), Rgb(1, 2, 3));    // logical (2, -2): clipped
    }

    // This block lies outside the 4 x 4 copy above, so the destination is still (1, 2, 3) and the
    // result is (11, 22, 29).
    dc.BitBlt(4, 4, 2, 2, src, 0, 0, gdi::Rop::SrcInvert);
    EXPECT_EQ(canvas.GetPixel(4, 4), Rgb(10 ^ 1, 20 ^ 2, 30 ^ 3));

    // From the left, 0x0F is four 0 bits and then four 1 bits: pixels 0 to 3 take the text colour,
    // 4 to 7 the background colour.
    gdi::Bitmap mono = gdi::Bitmap::Monochrome(8, 1, {0x0F});
    dc.SetTextColor(Rgb(255, 0, 0));
    dc.SetBkColor(Rgb(0, 0, 255));
    dc.BitBlt(0, 7, 8, 1, mono, 0, 0, gdi::Rop::SrcCopy);
    EXPECT_EQ(canvas.GetPixel(0, 7), Rgb(255, 0, 0));
    EXPECT_EQ(canvas.GetPixel(7, 7), Rgb(0, 0, 255));
}

// Every raster operation of a plain or stretching copy, and the copy that leaves a colour out, pixel
// for pixel against the definition: target pixel (x + i, y + j) from source pixel
// (sx + i * sw / w, sy + j * sh / h), black outside the source, within the bitmap and the clip.
TEST(DeviceContext, block_transfers_agree_with_their_pixel_definition) {
    const gdi::Bitmap source = Noise(13, 11);
    // Taken from the source itself, so at least one source pixel has the colour to be left out.
    const gdi::ColorRef key = source.GetPixel(4, 5);
    // Positions and clip are logical coordinates, moved by `origin` to reach the bitmap. An empty
    // clip rectangle stands for no clip.
    struct Case {
        int x, y, w, h, sx, sy, sw, sh;
        gdi::Point origin;
        gdi::Rect clip;
    } cases[] = {
        {2, 3, 13, 11, 0, 0, 13, 11, {0, 0}, {}},            // the whole source, same size
        {-4, -2, 9, 7, 3, 2, 9, 7, {0, 0}, {}},              // off the target's top left
        {15, 16, 9, 8, 1, 1, 9, 8, {0, 0}, {}},              // off its bottom right
        {1, 1, 12, 9, -3, 6, 12, 9, {0, 0}, {}},             // partly outside the source
        {0, 0, 20, 19, 0, 0, 13, 11, {3, -2}, {}},           // stretched up, under an origin
        {5, 2, 7, 5, 1, 0, 12, 11, {-1, 4}, {3, 1, 10, 6}},  // squeezed, clipped
        {-2, 0, 17, 13, 2, 3, 5, 4, {0, 0}, {1, 2, 14, 12}}, // stretched a lot, clipped
        {0, 2, 18, 10, 0, 0, 12, 5, {0, 0}, {}},             // one and a half and two times
    };
    const gdi::Rop rops[] = {gdi::Rop::SrcCopy,   gdi::Rop::SrcPaint,   gdi::Rop::SrcAnd,    gdi::Rop::SrcInvert,
                             gdi::Rop::SrcErase,  gdi::Rop::NotSrcCopy, gdi::Rop::DstInvert, gdi::Rop::Blackness,
                             gdi::Rop::Whiteness, gdi::Rop::PatCopy};
    const gdi::ColorRef brush = Rgb(12, 200, 77);
    // The expected colour for source s and destination d. The operations work bit by bit, so whole
    // colours are combined at once; after ~ the mask clears the high byte again.
    const auto raster = [&](gdi::Rop rop, gdi::ColorRef s, gdi::ColorRef d) -> gdi::ColorRef {
        switch (rop) {
        case gdi::Rop::SrcCopy:
            return s;
        case gdi::Rop::SrcPaint:
            return s | d;
        case gdi::Rop::SrcAnd:
            return s & d;
        case gdi::Rop::SrcInvert:
            return s ^ d;
        case gdi::Rop::SrcErase:
            return s & ~d & 0xFFFFFF;
        case gdi::Rop::NotSrcCopy:
            return ~s & 0xFFFFFF;
        case gdi::Rop::DstInvert:
            return ~d & 0xFFFFFF;
        case gdi::Rop::Blackness:
            return 0;
        case gdi::Rop::Whiteness:
            return 0xFFFFFF;
        case gdi::Rop::PatCopy:
            return brush;
        }
        return 0;
    };
    for (const Case& c : cases) {
        // The one kind past the end of `rops` stands for TransparentBlt, which makes eleven kinds
        // for each case.
        for (int kind = 0; kind < static_cast<int>(std::size(rops)) + 1; ++kind) {
            const bool transparent = kind == static_cast<int>(std::size(rops));
            const gdi::Rop rop = transparent ? gdi::Rop::SrcCopy : rops[kind];
            SCOPED_TRACE(testing::Message() << "case at " << c.x << "," << c.y << " kind " << kind);
            gdi::Bitmap target = Noise(22, 21);
            // Keeps the destination colours from before the copy: they are the d of the formula
            // and the expected value of untouched pixels.
            const gdi::Bitmap before = target;
            gdi::DeviceContext dc(target);
            dc.SetViewportOrg(c.origin.x, c.origin.y);
            dc.SetClipRect(c.clip);
            dc.SelectBrush(gdi::Brush::SolidColor(brush));
            // Equal source and target sizes go through BitBlt and the others through StretchBlt,
            // so both are held to the same formula.
            if (transparent)
                dc.TransparentBlt(c.x, c.y, c.w, c.h, source, c.sx, c.sy, c.sw, c.sh, key);
            else if (c.sw == c.w && c.sh == c.h)
                dc.BitBlt(c.x, c.y, c.w, c.h, source, c.sx, c.sy, rop);
            else
                dc.StretchBlt(c.x, c.y, c.w, c.h, source, c.sx, c.sy, c.sw, c.sh, rop);
            // Mismatches are counted, so a failure gives one message and not one for each of the
            // 462 pixels.
            int wrong = 0;
            for (int ty = 0; ty < target.Height(); ++ty)
                for (int tx = 0; tx < target.Width(); ++tx) {
                    // Turns a device pixel back into an offset within the copy: with origin x 3
                    // and c.x 0, device column 5 is offset 2. Adding c.x again gives the logical
                    // position that the clip is tested against.
                    const int i = tx - c.origin.x - c.x, j = ty - c.origin.y - c.y;
                    const bool clipped = !c.clip.IsEmpty() && !c.clip.Contains({c.x + i, c.y + j});
                    gdi::ColorRef want = before.GetPixel(tx, ty);
                    if (i >= 0 && i < c.w && j >= 0 && j < c.h && !clipped) {
                        // Multiplying before dividing keeps the ratio: with 12 source columns over
                        // 18, i from 0 to 5 reads columns 0, 0, 1, 2, 2, 3. Neither i nor j is
                        // negative here, so the division rounds down.
                        const int px = c.sx + i * c.sw / c.w, py = c.sy + j * c.sh / c.h;
                        const bool inside = px >= 0 && py >= 0 && px < source.Width() && py < source.Height();
                        // The definition asks for black outside the source, so GetPixel has to
                        // give 0 there. The transparent copy differs: where there is no source
                        // pixel it leaves the target alone.
                        const gdi::ColorRef s = source.GetPixel(px, py);
                        if (!transparent)
                            want = raster(rop, s, want);
                        else if (inside && s != key)
                            want = s;
                    }
                    wrong += target.GetPixel(tx, ty) != want;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// At 192 dpi, 80 tenths of a point make 21 pixels and 160 make 43, a little more than double,
// hence the tolerance of a tenth. Both face names are drawn with the same font, so their widths
// can be compared.
TEST(DeviceContext, text_extent_grows_with_the_point_size_and_opaque_text_fills_its_cell) {
    gdi::Bitmap canvas(200, 60);
    gdi::DeviceContext dc(canvas);
    dc.SelectFont(gdi::Font::FromTenthPoints(80, L"MS Shell Dlg", 192));
    gdi::Size small = dc.GetTextExtent(L"Veltra Field");
    dc.SelectFont(gdi::Font::FromTenthPoints(160, L"Tahoma", 192));
    gdi::Size large = dc.GetTextExtent(L"Veltra Field");
    EXPECT_GT(small.cx, 0);
    EXPECT_NEAR(large.cx, 2 * small.cx, small.cx / 10);
    EXPECT_GT(large.cy, small.cy);

    dc.SetBkMode(gdi::BkMode::Opaque);
    dc.SetBkColor(Rgb(0, 255, 0));
    // A space has no ink, so green at (1, 1) can only come from the filled background.
    dc.TextOut(0, 0, L" ");
    EXPECT_EQ(canvas.GetPixel(1, 1), Rgb(0, 255, 0));
}

TEST(ImageList, cells_are_cut_from_a_strip_with_the_mask_colour_transparent) {
    gdi::Bitmap strip(10, 4, Rgb(255, 0, 255));
    strip.SetPixel(1, 1, Rgb(0, 0, 0));
    // Cell 0 takes strip columns 0 to 3 and cell 1 columns 4 to 7, so this pixel becomes (2, 2) of
    // cell 1.
    strip.SetPixel(6, 2, Rgb(0, 128, 0));
    gdi::ImageList list(4, 4);
    EXPECT_EQ(list.AddMasked(strip, Rgb(255, 0, 255)), 0);
    EXPECT_EQ(list.Count(), 2); // the two-pixel rest is dropped
    EXPECT_TRUE(list.IsTransparent(0, 0, 0));
    EXPECT_FALSE(list.IsTransparent(0, 1, 1));

    gdi::Bitmap canvas(8, 8, Rgb(7, 7, 7));
    gdi::DeviceContext dc(canvas);
    // The cell's one opaque pixel, (2, 2), drawn at (2, 2) lands on (4, 4); the other 63 of the 64
    // canvas pixels keep their colour.
    EXPECT_TRUE(list.Draw(dc, 1, 2, 2));
    EXPECT_EQ(canvas.GetPixel(4, 4), Rgb(0, 128, 0));
    EXPECT_EQ(canvas.GetPixel(2, 2), Rgb(7, 7, 7));
    EXPECT_EQ(CountPixels(canvas, Rgb(7, 7, 7)), 63);
    EXPECT_FALSE(list.Draw(dc, 2, 0, 0));
}

// A symbol drawn under an origin and a clip gives the pixels of Qt's own drawing of the cell there.
TEST(ImageList, drawing_a_cell_gives_the_pixels_of_painting_it) {
    // The formula leaves opaque runs of one or two pixels, shifted from row to row, and the last
    // column of each 12-pixel cell is transparent. Many separate runs then have to be clipped and
    // copied.
    gdi::Bitmap strip = Noise(24, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x * 7 + y * 3) % 5 < 2 || x % 12 == 11)
                strip.SetPixel(x, y, Rgb(255, 0, 255));
    gdi::ImageList list(12, 9);
    ASSERT_EQ(list.AddMasked(strip, Rgb(255, 0, 255)), 0);
    // The cases place a cell wholly inside, off the top left, off the bottom right, and twice
    // under a clip. The last clip leaves only row 8, which is row 2 of a cell drawn at y 6.
    struct Case {
        int index, x, y;
        gdi::Point origin;
        gdi::Rect clip;
    } cases[] = {{0, 3, 2, {0, 0}, {}},
                 {1, -5, -4, {0, 0}, {}},
                 {0, 12, 10, {2, 3}, {}},
                 {1, 4, 1, {-2, 1}, {5, 3, 13, 8}},
                 {0, -1, 6, {0, 0}, {0, 8, 30, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.index << " at " << c.x << "," << c.y);
        gdi::Bitmap drawn = Noise(20, 17), painted = drawn;
        gdi::DeviceContext dc(drawn);
        dc.SetViewportOrg(c.origin.x, c.origin.y);
        dc.SetClipRect(c.clip);
        EXPECT_TRUE(list.Draw(dc, c.index, c.x, c.y));
        QPainter p(&gdi::detail::ImageOf(painted));
        // The translation comes before the clip, so that the painter reads the clip rectangle in
        // logical coordinates, as the context does.
        p.translate(c.origin.x, c.origin.y);
        if (!c.clip.IsEmpty())
            p.setClipRect(QRect(c.clip.left, c.clip.top, c.clip.Width(), c.clip.Height()));
        p.drawImage(c.x, c.y, list.Data()->images[static_cast<std::size_t>(c.index)]);
        // Painting has to be finished before the pixels are compared.
        p.end();
        EXPECT_TRUE(Same(drawn, painted));
    }
}

} // namespace

namespace {

// Qt's own stroke of the whole polyline in one go, the reference of the pixels a wide pen gives.
gdi::Bitmap WholeStroke(const std::vector<gdi::Point>& points, int width, int w, int h) {
    gdi::Bitmap b(w, h);
    QImage& image = gdi::detail::ImageOf(b);
    image.fill(Qt::white);
    QPainter p(&image);
    // Antialiasing would blend the edge pixels; without it each pixel is either pen colour or
    // background, and an exact comparison is possible.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(0, 0, 255));
    pen.setWidth(width);
    // Round caps and joins are part of the reference: the context's wide pen has to match them at
    // ends and corners.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    QPolygon polygon;
    for (const gdi::Point& q : points)
        polygon << QPoint(q.x, q.y);
    p.drawPolyline(polygon);
    return b;
}

TEST(DeviceContext, a_wide_pen_gives_the_pixels_of_one_stroke_of_the_whole_polyline) {
    constexpr int kW = 200, kH = 160;
    std::mt19937 rng(11);
    std::vector<gdi::Point> walk{{100, 80}}, scattered, rows;
    // Steps run from -3 to 3 on each axis. The cast comes before the subtraction because the
    // generator's values are unsigned.
    for (int i = 0; i < 600; ++i)
        walk.push_back(
            {walk.back().x + static_cast<int>(rng() % 7) - 3, walk.back().y + static_cast<int>(rng() % 7) - 3});
    // Points anywhere in the picture give long segments that cross one another.
    for (int i = 0; i < 200; ++i)
        scattered.push_back({static_cast<int>(rng() % kW), static_cast<int>(rng() % kH)});
    // Back and forth over the picture in short steps, as a logged line is.
    for (int i = 0; i < 1500; ++i)
        rows.push_back({10 + (i % 150) * 12 / 10, 10 + (i / 150) * 14 + (i % 2)});
    // The 1500 points in `rows` make ten rows of 150: point 149 is (188, 11), and point 150 goes
    // back to the left at (10, 24).
    struct Row {
        const char* name;
        std::vector<gdi::Point> points;
    } fixtures[] = {
        {"two segments", {{5, 40}, {30, 5}, {55, 40}}},
        // Reversals, a repeated vertex and a closed loop, with piece ends falling on the turns.
        {"reversals", {{10, 10}, {50, 10}, {30, 10}, {30, 10}, {70, 10}, {70, 50},  {70, 30},   {10, 10},
                       {40, 40}, {60, 60}, {60, 60}, {20, 20}, {20, 20}, {150, 20}, {150, 140}, {20, 140},
                       {20, 20}, {90, 90}, {91, 90}, {91, 91}, {90, 91}, {90, 90}}},
        {"random walk", walk},
        {"scattered", scattered},
        {"rows", rows},
    };
    for (const Row& row : fixtures) {
        // An even width has no middle pixel to centre on the line, so both even and odd widths are
        // tried.
        for (int width : {2, 3, 5}) {
            gdi::Bitmap canvas(kW, kH);
            // Both pictures start from the same white fill, so any difference comes from the
            // stroke.
            gdi::detail::ImageOf(canvas).fill(Qt::white);
            gdi::DeviceContext dc(canvas);
            dc.SelectPen({gdi::PenStyle::Solid, width, Rgb(0, 0, 255)});
            dc.Polyline(row.points);
            EXPECT_TRUE(Same(canvas, WholeStroke(row.points, width, kW, kH))) << row.name << " width " << width;
        }
    }
}

} // namespace
