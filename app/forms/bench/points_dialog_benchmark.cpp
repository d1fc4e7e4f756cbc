// The points dialog over a shapefile layer of 100,000 points in a fresh device root: opening it
// (the list built in storage order and attached, the first rows painted) and jumping to the last
// row (selected, scrolled to and painted). Offscreen a paint is a grab of the dialog into a PNG
// file, so both times hold one PNG write of the dialog (measured alone as BM_GrabOnly).
//   build/run/app/forms/veltra_points_dialog_benchmark
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/forms/points_dlg.h"
#include "app/map/map_file.h"
#include "app/map/vector_layer.h"
#include "platform/files/device_root.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

namespace {

constexpr int kPoints = 100000;
std::string grabFile;
const wchar_t* const kLayerPath = L"\\My Documents\\points.shp";

// The job map holding the layer, made once.
MapFile& JobMap() {
    static MapFile map;
    return map;
}

bool MakeLayer() {
    MapLayer* made = JobMap().OpenLayer(kLayerPath, true, kGeometryPoint, 1, true);
    auto* layer = dynamic_cast<VectorLayer*>(made);
    if (layer == nullptr)
        return false;
    VectorStorage* storage = layer->GetStorage();
    if (storage->AddField(kFieldText, L"Name", 20, 0) != 1 || storage->AddField(kFieldText, L"Code", 20, 0) != 1)
        return false;
    AttributeValues values{};
    for (int i = 0; i < kPoints; ++i) {
        SetAttributeText(values[0], L"P" + std::to_wstring(i));
        SetAttributeText(values[1], L"oak");
        if (storage->AddPoint({500000.0 + i % 1000, 6000000.0 + i / 1000, 10}, values, nullptr) != 1)
            return false;
    }
    return storage->GetFeatureCount() == kPoints;
}

void BM_OpenPointsDialog(benchmark::State& state) {
    for (auto _ : state) {
        CPointsDlg dialog(&JobMap(), false);
        ui::ScopedModalHook hook([](ui::Dialog& shown) {
            shown.GrabToPng(grabFile);
            shown.PressButton(ui::IdCancel);
        });
        benchmark::DoNotOptimize(dialog.DoModal());
    }
}

void BM_JumpToLastRow(benchmark::State& state) {
    CPointsDlg dialog(&JobMap(), false);
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        ui::ListView& list = dialog.List();
        for (auto _ : state) {
            state.PauseTiming();
            list.EnsureVisible(0);
            dialog.GrabToPng(grabFile);
            state.ResumeTiming();
            list.SetSelected(kPoints - 1);
            list.EnsureVisible(kPoints - 1);
            dialog.GrabToPng(grabFile);
        }
        state.counters["top_row"] = list.GetTopIndex();
        dialog.PressButton(ui::IdCancel);
    });
    dialog.DoModal();
}

void BM_GrabOnly(benchmark::State& state) {
    CPointsDlg dialog(&JobMap(), false);
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        for (auto _ : state)
            dialog.GrabToPng(grabFile);
        dialog.PressButton(ui::IdCancel);
    });
    dialog.DoModal();
}

BENCHMARK(BM_OpenPointsDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::string root = (std::filesystem::temp_directory_path() / "veltra-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr || !files::SetDeviceRoot(root))
        return 1;
    std::filesystem::create_directories(std::filesystem::path(root) / "My Documents");
    grabFile = root + "/frame.png";
    ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    if (!MakeLayer())
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    JobMap().CloseAll();
    std::filesystem::remove_all(root);
    return 0;
}
