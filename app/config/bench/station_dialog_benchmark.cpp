// The station dialog on a caster of 3,000 stations: open (the receiver's position, the distance of
// every station, the rows appended), sorted by mount point and shown, then closed.
#include "app/config/links/ntrip_station_dialog.h"
#include "app/config/ntrip_station.h"
#include "app/receiver/gps_com.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

class PositionOnly : public GpsCom {
public:
    int GetReceiverKind() override { return 0; }
    void SetReceiverKind(int) override {}
    bool GetPosition(GpsPositionRecord& p) override {
        p.latitude = 46.05;
        p.longitude = 14.50;
        p.fixStatus = 4;
        return true;
    }
};

void BM_StationDialog(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    NtripStationList stations;
    for (int i = 0; i < count; ++i) {
        NtripStation s;
        // Mount points in an order the sort has to change.
        std::snprintf(s.mountPoint, sizeof s.mountPoint, "MP%04d", (i * 7919) % count);
        std::snprintf(s.identifier, sizeof s.identifier, "Station %d", i);
        s.latitude = 40.0 + (i % 100) * 0.1;
        s.longitude = 5.0 + (i / 100) * 0.5;
        stations.Add(s);
    }
    PositionOnly receiver;
    int rows = 0;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        rows = static_cast<CNtripStationDialog&>(d).List().GetItemCount();
        d.PressButton(ui::IdCancel);
    });
    for (auto _ : state) {
        CNtripStationDialog dialog(&receiver, &stations, nullptr);
        dialog.DoModal();
    }
    if (rows != count)
        state.SkipWithError("not every station was listed");
}
BENCHMARK(BM_StationDialog)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
