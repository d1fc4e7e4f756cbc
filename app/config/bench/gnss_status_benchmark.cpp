// One status tick at 480 x 640: the sky plot's update of 40 moving satellites (XOR erase and draw of
// each changed symbol, with the track) and the signal page's full off-screen redraw.
#include "app/config/azimuth_elevation.h"
#include "app/config/gnss_status_resources.h"
#include "app/config/signal_quality.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

GpsSatelliteTable Table(int tick) {
    GpsSatelliteTable t;
    for (int i = 0; i < 40; ++i) {
        // 16 GPS, 12 GLONASS, 8 SBAS, 4 QZSS, each moving a degree of azimuth a tick.
        const int prn = i < 16 ? 1 + i : i < 28 ? 65 + i - 16 : i < 36 ? 120 + i - 28 : 193 + i - 36;
        t.records[static_cast<std::size_t>(i)] = {
            prn,         5 + (i * 7) % 80,        (i * 37 + tick) % 360,
            30 + i % 20, i % 3 ? 25 + i % 15 : 0, static_cast<uint8_t>(i % 4 != 0)};
    }
    return t;
}

void StatusTick(benchmark::State& state) {
    CAzimuthElevation plot;
    plot.Layout(480, 640);
    plot.SetConstellationMask(240);
    plot.fontSize = 80;
    plot.azimuthStep = 45;
    plot.labelFormat = L"%d";
    plot.SetSymbolBitmaps(0, kSymbolBitmapsVga[0], 1, kSymbolBitmapsVga[1]);
    plot.SetSymbolBitmaps(2, kSymbolBitmapsVga[2], 3, kSymbolBitmapsVga[3]);
    plot.ShowTrack(true);
    gdi::MemoryContext screen(480, 640);
    plot.Paint(screen);
    CSignalQuality chart;
    chart.SetConstellationMask(240);
    gdi::MemoryContext signal(480, 640);
    int tick = 0;
    for (auto _ : state) {
        const GpsSatelliteTable table = Table(++tick);
        plot.SetSatellites(&screen, gnss_status::SkyRecords(table, 40), true);
        chart.data = gnss_status::SignalRecords(table, 40);
        chart.Paint(signal);
        benchmark::DoNotOptimize(signal.GetBitmap().GetPixel(10, 10));
    }
}
BENCHMARK(StatusTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
