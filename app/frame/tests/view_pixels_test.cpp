// The view's pictures of one job, pixel for pixel, against the pictures kept in tests/data: symbols,
// wide, thin and dashed lines, filled areas with and without holes, features cut by the window's
// edge, a turned view, a pan step and an overlay mixed onto the window. The drawing may get faster;
// its pixels stay. VELTRA_VIEW_REFERENCE=<folder> writes the pictures there instead of comparing
// (how the kept ones were made).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/frame/draw_buffer.h"
#include "app/map/map_file.h"
#include "app/map/symbols.h"
#include "app/map/tests/draw_storage.h"
#include "app/map/view_transform.h"

namespace {

constexpr int kWidth = 240, kHeight = 320;
constexpr double kCentreX = 500000, kCentreY = 5100000;
constexpr double kScale = 1.0 / 2000; // 0.26 m a pixel
constexpr gdi::ColorRef kMask = gdi::Rgb(255, 0, 255);

// Four symbols of 32 pixels with parts on the mask colour: a disc, a square, a cross and a ring.
gdi::Bitmap SymbolStrip() {
    gdi::MemoryContext strip(32 * 4, 32, kMask);
    strip.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(0, 0, 160)));
    strip.Ellipse(8, 8, 21, 21);
    strip.Rectangle(32 + 8, 8, 32 + 21, 21);
    strip.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 3, gdi::Rgb(200, 0, 0)});
    strip.MoveTo(64 + 6, 6);
    strip.LineTo(64 + 22, 22);
    strip.MoveTo(64 + 22, 6);
    strip.LineTo(64 + 6, 22);
    strip.SelectBrush(gdi::Brush::HollowBrush());
    strip.Ellipse(96 + 5, 5, 96 + 24, 24);
    return strip.GetBitmap();
}

std::vector<MapPoint> Ring(double x, double y, double radius, int vertices, bool clockwise) {
    std::vector<MapPoint> ring;
    for (int v = 0; v <= vertices; ++v) {
        const double a = (clockwise ? -1 : 1) * v * 6.283185307179586 / vertices;
        ring.push_back({x + radius * std::cos(a), y + radius * 0.8 * std::sin(a), 0});
    }
    return ring;
}

std::unique_ptr<MapFile> MakeJob() {
    auto job = std::make_unique<MapFile>();
    for (int symbol = 0; symbol < 4; ++symbol) {
        auto* points = new DrawLayer;
        points->symbolIndex = symbol;
        // Rows that run off the left and right edges.
        for (int i = 0; i < 8; ++i)
            points->storage.AddPointFeature(kCentreX - 36 + i * 10, kCentreY + 36 - symbol * 7 + (i % 3) * 0.7);
        job->AddLayer(points);
    }
    struct LineStyle {
        int width, style, colour;
    };
    for (const LineStyle& s : {LineStyle{3, 0, 2}, LineStyle{1, 1, 4}, LineStyle{2, 0, 6}, LineStyle{1, 0, 9}}) {
        auto* lines = new DrawLayer;
        lines->storage.kind = kGeometryLine;
        lines->penWidth = s.width, lines->penStyle = s.style, lines->colorIndex = s.colour;
        for (int f = 0; f < 3; ++f) {
            std::vector<MapPoint> line;
            for (int v = 0; v < 12; ++v)
                line.push_back({kCentreX - 36 + v * 6.5, kCentreY + 8 - f * 5 - s.width * 1.5 + (v % 2) * 2.5, 0});
            lines->storage.AddLineFeature(kGeometryLine, line);
        }
        job->AddLayer(lines);
    }
    for (int pattern = 0; pattern < 8; pattern += 3) {
        auto* areas = new DrawLayer;
        areas->storage.kind = kGeometryArea;
        areas->fillPattern = pattern, areas->colorIndex = 3 + pattern, areas->penWidth = 1 + pattern / 3;
        const double y = kCentreY - 16 - pattern * 3.7;
        // One ring inside, one over the left edge, one with a hole.
        areas->storage.AddLineFeature(kGeometryArea, Ring(kCentreX - 8 + pattern * 2, y, 6, 24, true));
        areas->storage.AddLineFeature(kGeometryArea, Ring(kCentreX - 31, y + 2, 5, 17, true));
        std::vector<MapPoint> holed = Ring(kCentreX + 19, y - 2, 7, 20, true);
        const std::vector<MapPoint> hole = Ring(kCentreX + 19, y - 2, 3, 12, false);
        const int part = static_cast<int>(holed.size());
        holed.insert(holed.end(), hole.begin(), hole.end());
        areas->storage.AddLineFeature(kGeometryArea, holed, {part});
        job->AddLayer(areas);
    }
    return job;
}

// The job as the view draws it, with an overlay of a wide line, an XOR box and a dashed frame.
class JobHost : public DrawHost {
public:
    JobHost(Map& job, double rotation) : job_(job), rotation_(rotation) {}
    void DrawBackground(gdi::DeviceContext& dc) override {
        job_.DrawWithView(dc, {0, 0, kWidth, kHeight}, kScale, kCentreX, kCentreY, rotation_);
    }
    void DrawOverlay(gdi::DeviceContext& dc) override {
        if (!overlay)
            return;
        const gdi::Pen old = dc.SelectPen({gdi::PenStyle::Solid, 4, gdi::Rgb(0, 0, 255)});
        dc.MoveTo(-10, kHeight / 2);
        dc.LineTo(kWidth + 10, kHeight / 2 + 40);
        dc.SelectPen({gdi::PenStyle::Dash, 1, gdi::Rgb(0, 128, 0)});
        dc.SelectBrush(gdi::Brush::HollowBrush());
        dc.Rectangle(5, 5, kWidth - 5, kHeight - 5);
        dc.SetRop2(gdi::Rop2::XorPen);
        dc.SelectPen({gdi::PenStyle::Solid, 1, gdi::Rgb(255, 255, 255)});
        dc.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(255, 255, 0)));
        dc.Rectangle(kWidth - 60, 20, kWidth + 20, 70);
        dc.SetRop2(gdi::Rop2::CopyPen);
        dc.SelectPen(old);
    }
    int GetClientRect(gdi::Rect& r) override {
        r = {0, 0, kWidth, kHeight};
        return 1;
    }
    bool IsBackgroundIncomplete() override { return false; }
    bool overlay = false;

private:
    Map& job_;
    double rotation_;
};

struct Shot {
    const char* name;
    double rotation;
    bool overlay;
    int panX, panY;
};

std::string ReferencePath(const std::string& folder, const Shot& shot) {
    return folder + "/view_" + shot.name + ".png";
}

TEST(ViewPixels, pictures_of_the_job_keep_their_pixels) {
    JobIsGeographic = 0;
    JobUnitMetres = 1;
    ASSERT_TRUE(TheSymbols.Load(SymbolStrip(), 32));
    auto job = MakeJob();
    const char* write = std::getenv("VELTRA_VIEW_REFERENCE");
    const Shot shots[] = {{"plain", 0, false, 0, 0},
                          {"turned", 30, false, 0, 0},
                          {"overlay", 0, true, 0, 0},
                          {"panned", 0, false, 17, -9}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        JobHost host(*job, shot.rotation);
        host.overlay = shot.overlay;
        DrawBuffer buffer(&host);
        // A window that held another picture before, so that every pixel has to be drawn.
        gdi::MemoryContext window(kWidth, kHeight, gdi::Rgb(90, 40, 20));
        buffer.Draw(window);
        if (shot.panX != 0 || shot.panY != 0) {
            buffer.Scroll(window, shot.panX, 0);
            buffer.Scroll(window, 0, shot.panY);
        }
        if (write != nullptr) {
            ASSERT_TRUE(window.GetBitmap().SavePng(ReferencePath(write, shot)));
            continue;
        }
        const gdi::Bitmap kept =
            gdi::Bitmap::FromFile(ReferencePath(std::string(VELTRA_SOURCE_ROOT) + "/app/frame/tests/data", shot));
        ASSERT_EQ(kept.Width(), kWidth);
        ASSERT_EQ(kept.Height(), kHeight);
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (kept.GetPixel(x, y) != window.GetPixel(x, y) && differing++ == 0)
                    firstX = x, firstY = y;
        EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
    }
}

} // namespace
