// One frame of a line being logged, as the view draws it on each tick: the whole line of 10,000
// vertices under the line's lock, while the position thread appends a vertex every millisecond.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "app/map/tests/memory_line.h"
#include "app/map/vector_layer.h"
#include "app/map/view_transform.h"
#include "platform/gdi/device_context.h"

namespace {

constexpr int kWidth = 480, kHeight = 640;
constexpr double kCentreX = 500000, kCentreY = 5100000;

void BM_LoggedLineFrame(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    MemoryLine line(vertices * 2);
    // A walk over what 1:5,000 shows (about 317 x 423 m), back and forth.
    for (int i = 0; i < vertices; ++i)
        line.AddPoint({kCentreX - 150 + (i % 300), kCentreY - 200 + (i / 300) * 12.0 + (i % 2), 0});
    gdi::MemoryContext screen(kWidth, kHeight);
    SetViewTransform(screen, {0, 0, kWidth, kHeight}, 2e-4, kCentreX, kCentreY, 0);
    std::atomic<bool> done{false};
    std::thread position([&] {
        for (int i = 0; !done.load(); ++i) {
            line.AddPoint({kCentreX + (i % 100), kCentreY + 190, 0});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (auto _ : state) {
        Line::Guard guard(line);
        DrawPolylineParts(screen, line);
    }
    done.store(true);
    position.join();
}
BENCHMARK(BM_LoggedLineFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
