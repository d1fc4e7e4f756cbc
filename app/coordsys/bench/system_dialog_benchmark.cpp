// Opening the coordinate-system dialog on the delivered list (data/program/Predefined.csl) in a
// fresh device root: the list read and normalised, the four combo boxes filled and the job's entry
// selected, then Cancel, which applies the job's system again. Once with WGS 84 as the job system
// and once with a national system from the list (its entry found by name).
//   build/run/app/coordsys/bench/veltra_system_dialog_benchmark
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/coordsys/coordinate_system_dlg.h"
#include "app/coordsys/system_list_file.h"
#include "app/coordsys/system_names.h"
#include "platform/files/device_root.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

namespace {

std::wstring DeliveredEntry(const std::wstring& name) {
    std::ifstream in(VELTRA_SOURCE_ROOT "/data/program/Predefined.csl", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const std::wstring& line : coordsys::SplitListLines(bytes))
        if (coordsys::GetSystemName(line) == name)
            return line;
    return {};
}

void OpenDialog(benchmark::State& state, const std::wstring& incoming) {
    JobCoordSystem record;
    if (!incoming.empty() && !record.SetWkt(incoming, false)) {
        state.SkipWithError("the job system does not start");
        return;
    }
    size_t entries = 0;
    for (auto _ : state) {
        CCoordinateSystemDlg dialog(record, 0);
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            entries = static_cast<CCoordinateSystemDlg&>(shown).Chooser().Catalogue().List().size();
            shown.PressButton(ui::IdCancel);
        });
        benchmark::DoNotOptimize(dialog.DoModal());
    }
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_OpenOnWgs84(benchmark::State& state) { OpenDialog(state, {}); }
void BM_OpenOnNationalSystem(benchmark::State& state) {
    OpenDialog(state, DeliveredEntry(L"NETHERLANDS/AMERSFOORT/RD New"));
}
BENCHMARK(BM_OpenOnWgs84)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOnNationalSystem)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::string root = (std::filesystem::temp_directory_path() / "veltra-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr || !files::SetDeviceRoot(root))
        return 1;
    const std::filesystem::path program = std::filesystem::path(root) / "Program Files" / "Veltra Field";
    std::filesystem::create_directories(program);
    std::filesystem::copy_file(VELTRA_SOURCE_ROOT "/data/program/Predefined.csl", program / "Predefined.csl");
    ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(root);
    return 0;
}
