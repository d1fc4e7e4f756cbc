// One frame of the view while a line of 10,000 vertices is being logged, as the tick draws it: the
// drawing buffer composes the background (the job map, which sets the view transform, then the
// logging line under its lock, in the layer's pen of 1 to 3 pixels) and copies it to the window, while the position
// thread appends a vertex every 5 ms (well above a receiver's rate, so that it contends for the
// lock). The job is projected (metres) at 1:5,000 on the 480 x 640 screen; the line walks back and
// forth over what that shows (about 317 x 423 m), so every vertex is drawn.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/frame/draw_buffer.h"
#include "app/map/map_file.h"
#include "app/map/tests/memory_line.h"
#include "app/map/vector_layer.h"
#include "app/map/view_transform.h"
#include "platform/gdi/device_context.h"

namespace {

constexpr int kWidth = 480, kHeight = 640;
constexpr double kCentreX = 500000, kCentreY = 5100000, kScale = 2e-4;
// The position thread stops appending at this many vertices, so the frame stays near its size.
constexpr int kGrowth = 2000;

class LoggingHost : public DrawHost {
public:
    LoggingHost(Line& line, int penWidth) : line_(line), penWidth_(penWidth) {}
    void DrawBackground(gdi::DeviceContext& dc) override {
        job_.DrawWithView(dc, {0, 0, kWidth, kHeight}, kScale, kCentreX, kCentreY, 0);
        const gdi::Pen old = dc.SelectPen({gdi::PenStyle::Solid, penWidth_, 0x0000FF});
        Line::Guard guard(line_);
        DrawPolylineParts(dc, line_);
        dc.SelectPen(old);
    }
    void DrawOverlay(gdi::DeviceContext&) override {}
    int GetClientRect(gdi::Rect& r) override {
        r = {0, 0, kWidth, kHeight};
        return 1;
    }
    bool IsBackgroundIncomplete() override { return false; }

private:
    Line& line_;
    int penWidth_;
    MapFile job_;
};

void BM_LoggedLineFrame(benchmark::State& state) {
    JobIsGeographic = 0;
    JobUnitMetres = 1;
    const int vertices = static_cast<int>(state.range(0));
    MemoryLine line(vertices + kGrowth);
    for (int i = 0; i < vertices; ++i)
        line.AddPoint({kCentreX - 150 + (i % 300), kCentreY - 200 + (i / 300) * 12.0 + (i % 2), 0});
    LoggingHost host(line, static_cast<int>(state.range(1)));
    DrawBuffer buffer(&host);
    gdi::MemoryContext screen(kWidth, kHeight);
    std::atomic<bool> done{false};
    std::thread position([&] {
        for (int i = 0; !done.load(); ++i) {
            line.AddPoint({kCentreX - 100 + (i % 200), kCentreY + 190, 0});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (auto _ : state)
        buffer.Draw(screen);
    done.store(true);
    position.join();
    state.counters["vertices_at_end"] = line.GetPointCount();
}
// Arguments: vertices, the layer's pen width (1, the default, to 3 pixels).
BENCHMARK(BM_LoggedLineFrame)->Args({10000, 1})->Args({10000, 2})->Args({10000, 3})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
