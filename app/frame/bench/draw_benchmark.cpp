// Drawing a job of 100,000 vertices on the 480 x 640 screen: 20,000 survey points with symbols and
// 80,000 vertices of lines and areas in an in-memory storage, through the view's drawing buffer.
// VELTRA_BENCH_RASTER names an 8,000 x 8,000 GeoTIFF with overviews for the background benchmark
// (made by make_bench_raster.sh; skipped without it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cmath>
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

constexpr int kWidth = 480, kHeight = 640;
constexpr double kCentreX = 500000, kCentreY = 5100000;

// The job spread over what 1:5,000 shows on the screen (about 317 x 423 m).
std::unique_ptr<MapFile> MakeJob() {
    auto job = std::make_unique<MapFile>();
    auto* points = new DrawLayer;
    for (int i = 0; i < 20000; ++i)
        points->storage.AddPointFeature(kCentreX - 150 + (i % 200) * 1.5, kCentreY - 200 + (i / 200) * 4.0);
    auto* lines = new DrawLayer;
    lines->storage.kind = kGeometryLine;
    auto* areas = new DrawLayer;
    areas->storage.kind = kGeometryArea;
    for (int f = 0; f < 800; ++f) {
        std::vector<MapPoint> line, ring;
        const double ox = kCentreX - 150 + (f % 40) * 7.5, oy = kCentreY - 200 + (f / 40) * 20.0;
        for (int v = 0; v < 50; ++v) {
            line.push_back({ox + v * 0.15, oy + (v % 2) * 0.5, 0});
            const double a = v * 6.283185307179586 / 49;
            ring.push_back({ox + 3 + 2.5 * std::cos(a), oy + 8 + 2.5 * std::sin(a), 0});
        }
        lines->storage.AddLineFeature(kGeometryLine, line);
        areas->storage.AddLineFeature(kGeometryArea, ring);
    }
    job->AddLayer(points);
    job->AddLayer(lines);
    job->AddLayer(areas);
    return job;
}

class JobHost : public DrawHost {
public:
    JobHost(Map& job, double scale) : job_(job), scale_(scale) {}
    void DrawBackground(gdi::DeviceContext& dc) override {
        if (background)
            background->DrawWithView(dc, {0, 0, kWidth, kHeight}, scale_, kCentreX, kCentreY, 0);
        incomplete_ = job_.DrawWithView(dc, {0, 0, kWidth, kHeight}, scale_, kCentreX, kCentreY, 0) < 0;
    }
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

void Prepare() {
    JobIsGeographic = 0;
    JobUnitMetres = 1;
    static const bool loaded = TheSymbols.Load(gdi::Bitmap(32 * 4, 32, gdi::Rgb(0, 0, 0)), 32);
    (void)loaded;
}

void FullRedraw(benchmark::State& state, double scale) {
    Prepare();
    auto job = MakeJob();
    JobHost host(*job, scale);
    DrawBuffer buffer(&host);
    gdi::MemoryContext screen(kWidth, kHeight);
    buffer.Draw(screen); // builds the grids
    for (auto _ : state)
        buffer.Draw(screen);
}

void BM_FullRedraw5000(benchmark::State& state) {
    FullRedraw(state, 2e-4);
}
BENCHMARK(BM_FullRedraw5000)->Unit(benchmark::kMillisecond);

void BM_FullRedraw500(benchmark::State& state) {
    FullRedraw(state, 2e-3);
}
BENCHMARK(BM_FullRedraw500)->Unit(benchmark::kMillisecond);

void BM_PanStep(benchmark::State& state) {
    Prepare();
    auto job = MakeJob();
    JobHost host(*job, 2e-4);
    DrawBuffer buffer(&host);
    gdi::MemoryContext screen(kWidth, kHeight);
    buffer.Draw(screen);
    int step = 0;
    for (auto _ : state)
        buffer.Scroll(screen, (step++ % 2) ? 20 : -20, 0);
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond);

void BM_GridBuild(benchmark::State& state) {
    auto job = MakeJob();
    for (auto _ : state)
        for (int i = 0; i < job->GetVectorLayerCount(); ++i) {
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
    auto* layer = new RasterLayer(std::wstring(L"\\") + std::wstring(raster, raster + std::strlen(raster)));
    if (!layer->HasPluginMap()) {
        delete layer;
        state.SkipWithError("the raster did not open");
        return;
    }
    background.AddLayer(layer);
    MapFile empty;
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
