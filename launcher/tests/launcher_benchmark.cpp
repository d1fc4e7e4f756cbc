// The panel's two costs: building the icon lists (8 groups of 50 items, after the ShowIconSec delay)
// and one paint of the panel from the prepared lists.
#include "launcher/panel_window.h"

#include "platform/files/device_root.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/bitmap.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A device root with a program and its icon module; the items use its two icons and, every third,
// a missing file (the built-in icon).
std::string MakeRoot() {
    const std::string root = (std::filesystem::temp_directory_path() / "veltra-launcher-bench").string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/Program Files/Tools");
    files::SetDeviceRoot(root);
    gdi::Bitmap(32, 32, gdi::Rgb(200, 0, 0)).SavePng(root + "/Program Files/Tools/a.png");
    gdi::Bitmap(32, 32, gdi::Rgb(0, 0, 200)).SavePng(root + "/Program Files/Tools/b.png");
    std::ofstream(root + "/Program Files/Tools/tool.exe") << "x";
    std::ofstream(root + "/Program Files/Tools/tool.vrc") << "ICON 101 \"a.png\"\nICON 105 \"b.png\"\n";
    return root;
}

launcher::LauncherModel BenchModel() {
    launcher::LauncherModel model;
    for (auto& group : model.groups) {
        group.iconSize = 32;
        group.iconNameEnable = 1;
        for (int i = 0; i < 50; ++i)
            group.items.push_back({L"Item " + std::to_wstring(i),
                                   i % 3 == 2 ? L"\\Program Files\\none.exe" : L"\\Program Files\\Tools\\tool.exe",
                                   L"", L"", i % 3 == 1 ? 105 : 0, i});
    }
    model.settings.systemHeight = 300;
    return model;
}

void BM_BuildIconLists(benchmark::State& state) {
    launcher::LauncherModel model = BenchModel();
    launcher::PanelWindow panel(model, nullptr);
    for (auto _ : state)
        panel.BuildIconLists();
}
BENCHMARK(BM_BuildIconLists)->Unit(benchmark::kMillisecond);

void BM_PaintPanel(benchmark::State& state) {
    launcher::LauncherModel model = BenchModel();
    launcher::PanelWindow panel(model, nullptr);
    panel.LoadGroupBitmaps();
    panel.BuildIconLists();
    panel.Panel().Refresh();
    gdi::MemoryContext dc(480, model.settings.systemHeight);
    for (auto _ : state)
        panel.PaintPanel(dc);
}
BENCHMARK(BM_PaintPanel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string root = MakeRoot();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(root);
    return 0;
}
