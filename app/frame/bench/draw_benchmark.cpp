// Drawing jobs on the 480 x 640 screen through the view's drawing buffer, each beside its floor: one
// QPainter drawing the same features, read through the same storage and transform, into one image.
// A job of N vertices holds a fifth of them as survey points with symbols and two fifths each as
// lines and as areas of 50 vertices, spread over what 1:5,000 shows (about 317 x 423 m).
// VELTRA_BENCH_RASTER names an 8,000 x 8,000 GeoTIFF with overviews for the background benchmark
// (made by make_bench_raster.sh; skipped without it).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/frame/draw_buffer.h"
#include "app/map/map_file.h"
#include "app/map/raster_layer.h"
#include "app/map/symbols.h"
#include "app/map/tests/draw_storage.h"
#include "app/map/view_transform.h"
#include "platform/files/device_root.h"

namespace {

// Benchmarks time the drawing buffer and a bare QPainter on the same generated job, so the gap
// between them is the cost of the program's own drawing path. MakeJob fills the layers, JobHost
// draws them when DrawBuffer asks for its background, and Floor reads them back through the
// storage and paints them itself. Both sides depend on shared state: Prepare sets the job's units
// and loads the symbols first, and Floor's constructor sets the view transform its Draw uses. The
// spatial grid and the raster background are timed without a floor.
constexpr int kWidth = 480, kHeight = 640;
constexpr double kCentreX = 500000, kCentreY = 5100000;
// At this scale 480 pixels span about 317 m, so one pixel covers about 0.66 m.
constexpr double kScale = 2e-4; // 1:5,000
constexpr int kRingVertices = 50;
constexpr gdi::ColorRef kMask = gdi::Rgb(255, 0, 255);

// Bit flags, combined with | to choose the layers of a job.
enum Kinds { kPoints = 1, kLines = 2, kAreas = 4 };

// The centre of cell `i` of a grid of `count` cells over the shown ground.
MapPoint Spread(int i, int count) {
    // Columns and rows follow the 300:400 shape of the ground, so cells come out nearly square.
    // For 20,000 cells, sqrt(15,000) gives 122 columns and rounding up gives 164 rows, each cell
    // about 2.46 by 2.44 m. The minimum of 1 keeps the divisions below valid for a count of one,
    // where the root truncates to 0.
    const int columns = std::max(1, static_cast<int>(std::sqrt(count * 300.0 / 400.0)));
    const int rows = (count + columns - 1) / columns;
    // The half cell puts each feature at the centre of its cell: with 122 columns, column 0 lies
    // 1.23 m inside the western edge.
    return {kCentreX - 150 + (i % columns + 0.5) * 300.0 / columns, kCentreY - 200 + (i / columns + 0.5) * 400.0 / rows,
            0};
}

// A job of about `vertices` vertices of the given kinds.
std::unique_ptr<MapFile> MakeJob(int vertices, int kinds = kPoints | kLines | kAreas) {
    auto job = std::make_unique<MapFile>();
    if (kinds & kPoints) {
        auto* points = new DrawLayer;
        // A job of points alone spends all its vertices on them; otherwise they get a fifth,
        // 20,000 of 100,000.
        const int count = kinds == kPoints ? vertices : vertices / 5;
        for (int i = 0; i < count; ++i) {
            const MapPoint p = Spread(i, count);
            points->storage.AddPointFeature(p.x, p.y);
        }
        job->AddLayer(points);
    }
    // The count for lines and for areas alike. In a mixed job of 100,000 vertices, 40,000 go to
    // each kind, which makes 800 features of 50; a job of areas alone gets 2,000.
    const int features = kinds == kAreas ? vertices / kRingVertices : vertices * 2 / 5 / kRingVertices;
    if (kinds & kLines) {
        auto* lines = new DrawLayer;
        lines->storage.kind = kGeometryLine;
        for (int f = 0; f < features; ++f) {
            const MapPoint o = Spread(f, features);
            std::vector<MapPoint> line;
            // A zigzag 14.7 m long: vertices step 0.3 m east, under half a pixel at 1:5,000, and
            // alternate by 1.5 m north, a little over two pixels.
            for (int v = 0; v < kRingVertices; ++v)
                line.push_back({o.x - 7.5 + v * 0.3, o.y + (v % 2) * 1.5, 0});
            lines->storage.AddLineFeature(kGeometryLine, line);
        }
        job->AddLayer(lines);
    }
    if (kinds & kAreas) {
        auto* areas = new DrawLayer;
        areas->storage.kind = kGeometryArea;
        for (int f = 0; f < features; ++f) {
            const MapPoint o = Spread(f, features);
            std::vector<MapPoint> ring;
            for (int v = 0; v < kRingVertices; ++v) {
                // Dividing by 49 rather than 50 makes the last vertex reach a full turn and fall
                // on the first, so the ring is closed and has 49 distinct corners.
                const double a = v * 6.283185307179586 / (kRingVertices - 1);
                ring.push_back({o.x + 6 * std::cos(a), o.y + 6 * std::sin(a), 0});
            }
            areas->storage.AddLineFeature(kGeometryArea, ring);
        }
        job->AddLayer(areas);
    }
    return job;
}

// Both the job and the background are held without ownership and must outlive the host, as the
// host must outlive the buffer that is given its address.
class JobHost : public DrawHost {
public:
    JobHost(Map& job, double scale) : job_(job), scale_(scale) {}
    void DrawBackground(gdi::DeviceContext& dc) override {
        // The background goes first so that the job's features are painted over it. Its result is
        // ignored; the job alone decides whether the picture counts as incomplete.
        if (background)
            background->DrawWithView(dc, {0, 0, kWidth, kHeight}, scale_, kCentreX, kCentreY, 0);
        incomplete_ = job_.DrawWithView(dc, {0, 0, kWidth, kHeight}, scale_, kCentreX, kCentreY, 0) < 0;
    }
    // Nothing is drawn over the picture, so the timings cover the background and the buffer's own
    // work.
    void DrawOverlay(gdi::DeviceContext&) override {}
    int GetClientRect(gdi::Rect& r) override {
        r = {0, 0, kWidth, kHeight};
        return 1;
    }
    bool IsBackgroundIncomplete() override { return incomplete_; }
    Map* background = nullptr;

private:
    Map& job_;
    double scale_;
    bool incomplete_ = false;
};

// Four symbols of 32 pixels: a black disc on the mask colour, as the program's symbol strip draws.
gdi::Bitmap SymbolStrip() {
    gdi::MemoryContext strip(32 * 4, 32, kMask);
    strip.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(0, 0, 0)));
    // Each disc sits at the same place in its cell, its box running from 8 to 21; in cell 2 that
    // is x from 72 to 85. Floor::Draw relies on this position.
    for (int cell = 0; cell < 4; ++cell)
        strip.Ellipse(cell * 32 + 8, 8, cell * 32 + 21, 21);
    return strip.GetBitmap();
}

void Prepare() {
    // These globals declare the job projected and in metres, which the generated coordinates
    // assume.
    JobIsGeographic = 0;
    JobUnitMetres = 1;
    // A function-local static, so the strip is loaded on the first call only, although benchmarks
    // call Prepare again on every run.
    static const bool loaded = TheSymbols.Load(SymbolStrip(), 32);
    (void)loaded;
}

QColor ToColour(gdi::ColorRef c) {
    return QColor(gdi::RedOf(c), gdi::GreenOf(c), gdi::BlueOf(c));
}

// The floor: the same features read through the same storage and transform, drawn by one painter
// with the plain pen, the layer's fill pattern and the symbol image.
class Floor {
public:
    explicit Floor(Map& job) : job_(job), screen_(kWidth, kHeight, QImage::Format_RGB32) {
        // The symbol is converted once here, so that Draw pays only for painting it. Pixels of the
        // mask colour become fully transparent and the others opaque.
        const gdi::Bitmap cell = TheSymbols.GetImageList()->GetImage(0, kMask);
        symbol_ = QImage(cell.Width(), cell.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < cell.Height(); ++y)
            for (int x = 0; x < cell.Width(); ++x) {
                const gdi::ColorRef c = cell.GetPixel(x, y);
                symbol_.setPixel(x, y, c == kMask ? 0 : ToColour(c).rgb());
            }
        gdi::MemoryContext dc(kWidth, kHeight);
        // The transform must outlast this local context: MapPointToScreen takes no context and
        // uses the view set here. Setting another view before Draw would move the floor's
        // features.
        SetViewTransform(dc, {0, 0, kWidth, kHeight}, kScale, kCentreX, kCentreY, 0);
    }

    void Draw() {
        QPainter p(&screen_);
        p.fillRect(screen_.rect(), Qt::white);
        for (int i = 0; i < job_.GetVectorLayerCount(); ++i) {
            auto* layer = static_cast<VectorLayer*>(job_.GetVectorLayer(i));
            VectorStorage& storage = *layer->GetStorage();
            const QColor colour = ToColour(static_cast<gdi::ColorRef>(layer->GetColor()));
            // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's transform.
            p.setPen(QPen(colour, 0));
            p.setBrush(PatternOf(*layer, colour));
            // The line and the polygon are reused from feature to feature, which saves an
            // allocation for each.
            std::unique_ptr<Line> line = storage.NewLine();
            QPolygon polygon;
            for (int f = 0; f < storage.GetFeatureCount(); ++f) {
                const int kind = storage.GetFeatureKind(f);
                if (kind == kGeometryPoint) {
                    MapPoint m;
                    gdi::Point s;
                    storage.GetPoint(f, m);
                    MapPointToScreen(m, s);
                    // The offset of 14 centres the disc rather than the 32-pixel cell: its box
                    // from 8 to 21 lands from 6 pixels before the point to 7 after it.
                    p.drawImage(s.x - 14, s.y - 14, symbol_);
                    continue;
                }
                storage.GetLine(f, *line);
                polygon.resize(line->GetPointCount());
                for (int v = 0; v < line->GetPointCount(); ++v) {
                    MapPoint m;
                    gdi::Point s;
                    line->GetPoint(v, m);
                    MapPointToScreen(m, s);
                    polygon.setPoint(v, s.x, s.y);
                }
                if (kind == kGeometryLine)
                    p.drawPolyline(polygon);
                else
                    p.drawPolygon(polygon, Qt::OddEvenFill);
            }
        }
    }
    const QImage& Screen() const { return screen_; }

private:
    static QBrush PatternOf(const VectorLayer& layer, const QColor& colour) {
        // Eight rows of the pattern, of which the low 8 bits are used with 0x80 as the leftmost
        // pixel. A set bit leaves the pixel transparent and a clear one takes the layer's colour,
        // so a row of 0xF0 paints only its right half.
        uint16_t rows[8];
        layer.GetFillPattern(rows);
        QImage tile(8, 8, QImage::Format_ARGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, (rows[y] & (0x80 >> x)) ? 0 : colour.rgb());
        return QBrush(tile);
    }

    Map& job_;
    QImage screen_;
    QImage symbol_;
};

void FullRedraw(benchmark::State& state, int kinds) {
    Prepare();
    auto job = MakeJob(static_cast<int>(state.range(0)), kinds);
    JobHost host(*job, kScale);
    DrawBuffer buffer(&host);
    gdi::MemoryContext screen(kWidth, kHeight);
    // Drawn once outside the timing, so the loop measures repeated redraws of a job whose grids
    // exist.
    buffer.Draw(screen); // builds the grids
    for (auto _ : state)
        buffer.Draw(screen);
}

void FloorRedraw(benchmark::State& state, int kinds) {
    Prepare();
    auto job = MakeJob(static_cast<int>(state.range(0)), kinds);
    Floor floor(*job);
    for (auto _ : state) {
        floor.Draw();
        // Marks the pixels as used, so the compiler cannot drop the drawing as having no effect.
        benchmark::DoNotOptimize(floor.Screen().constBits());
    }
}

constexpr int kAll = kPoints | kLines | kAreas;
// The captured argument selects the kinds and the Arg values are total vertices, up to a million.
BENCHMARK_CAPTURE(FullRedraw, job, kAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FloorRedraw, job, kAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Point symbols alone (20,000 survey points) and filled areas alone (2,000 rings of 50 vertices).
BENCHMARK_CAPTURE(FullRedraw, symbols, kPoints)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FloorRedraw, symbols, kPoints)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullRedraw, areas, kAreas)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FloorRedraw, areas, kAreas)->Arg(100000)->Unit(benchmark::kMillisecond);

// A step of a drag: the cached picture shown 20 pixels aside, the strip it uncovers white.
void BM_PanStep(benchmark::State& state) {
    Prepare();
    auto job = MakeJob(100000);
    JobHost host(*job, kScale);
    DrawBuffer buffer(&host);
    gdi::MemoryContext screen(kWidth, kHeight);
    // Fills the cached picture that the scroll steps below shift.
    buffer.Draw(screen);
    // Alternating -20 and 20 keeps the picture within one step of its start however many
    // iterations run.
    int step = 0;
    for (auto _ : state)
        buffer.Scroll(screen, (step++ % 2) ? 20 : -20, 0);
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMicrosecond);

void BM_PanStepFloor(benchmark::State& state) {
    Prepare();
    auto job = MakeJob(100000);
    Floor floor(*job);
    floor.Draw();
    // QImage shares its pixels on copying, so this costs no full copy; the floor is not drawn
    // again, so the cache stays as it is.
    const QImage cache = floor.Screen();
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        // The shifts the buffer's steps reach: -20, then 0.
        const int pan = (step++ % 2) ? 0 : -20;
        // With a shift of -20 the picture moves left and uncovers columns 460 to 479, which are
        // filled white; with 0 it covers the whole screen and no strip is left.
        QPainter p(&screen);
        p.drawImage(pan, 0, cache);
        if (pan != 0)
            p.fillRect(QRect(kWidth + pan, 0, -pan, kHeight), Qt::white);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_PanStepFloor)->Unit(benchmark::kMicrosecond);

void BM_GridBuild(benchmark::State& state) {
    auto job = MakeJob(100000);
    for (auto _ : state)
        for (int i = 0; i < job->GetVectorLayerCount(); ++i) {
            // The grid is built in its constructor, so one iteration builds and destroys a grid
            // for each of the three layers. Reading the last id keeps the result in use.
            SpatialGrid grid(*static_cast<VectorLayer*>(job->GetVectorLayer(i))->GetStorage(), 25, 25);
            benchmark::DoNotOptimize(grid.GetLastId());
        }
}
BENCHMARK(BM_GridBuild)->Unit(benchmark::kMillisecond);

void BM_GeoTiffBackground(benchmark::State& state) {
    const char* raster = std::getenv("VELTRA_BENCH_RASTER");
    const char* plugin = std::getenv("VELTRA_BENCH_PLUGIN_ROOT");
    if (raster == nullptr || plugin == nullptr) {
        state.SkipWithError("VELTRA_BENCH_RASTER and VELTRA_BENCH_PLUGIN_ROOT not set");
        return;
    }
    Prepare();
    // The raster's device path below a device root whose program folder holds libtif.so.
    files::SetDeviceRoot(plugin);
    MapFile background;
    // The device root has to be set before this constructor, as the check below expects the raster
    // to be open already. The path is widened byte by byte, so it should be plain ASCII.
    auto* layer = new RasterLayer(std::wstring(L"\\") + std::wstring(raster, raster + std::strlen(raster)));
    if (!layer->HasPluginMap()) {
        // The layer has not been added to a map yet, so it is deleted here.
        delete layer;
        state.SkipWithError("the raster did not open");
        return;
    }
    background.AddLayer(layer);
    MapFile empty;
    // Benchmark arguments are integers, so the scale is given in millionths: 200 is 2e-4 or
    // 1:5,000, and 20 is 1:50,000. The empty job leaves the raster as the only thing drawn.
    JobHost host(empty, static_cast<double>(state.range(0)) * 1e-6);
    host.background = &background;
    DrawBuffer buffer(&host);
    gdi::MemoryContext screen(kWidth, kHeight);
    for (auto _ : state)
        buffer.Draw(screen);
}
BENCHMARK(BM_GeoTiffBackground)->Arg(200)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
