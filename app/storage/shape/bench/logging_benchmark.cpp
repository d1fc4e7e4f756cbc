// Logging into a shapefile layer as the position thread does it, against GDAL's OGR in the same run:
// points appended one by one through the storage (each one in the files when AddPoint returns),
// the same points through OGR, and the same logging in a folder crowded with 3,000 other files,
// and the lookup of a missing side file in either folder.
// Run:
//   veltra_shape_logging_benchmark --benchmark_counters_tabular=true
// The layers are made under $TMPDIR.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/storage/shape/bench/ogr_point_layer.h"
#include "app/storage/shape/shape_storage.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "tests/support/scratch_folder.h"

namespace {

// The layers' folder, removed when the run ends.
std::string Root() {
    static const test_support::ScratchFolder scratch("veltra-shape-log");
    static const std::string root = [] {
        const std::string& pattern = scratch.Path();
        files::SetDeviceRoot(pattern);
        std::filesystem::create_directories(pattern + "/Empty");
        std::filesystem::create_directories(pattern + "/Crowded");
        for (int i = 0; i < 3000; ++i)
            std::ofstream(pattern + "/Crowded/IMG_" + std::to_string(i) + ".JPG") << "x";
        OGRRegisterAll();
        return pattern;
    }();
    return root;
}

MapPoint PointAt(int i) {
    return {400000 + (i % 1000) * 10.5, 5000000 + (i / 1000) * 10.25, double(i % 500)};
}

void LogOurs(benchmark::State& state, const wchar_t* folder) {
    Root();
    const int count = static_cast<int>(state.range(0));
    const std::wstring path = std::wstring(L"\\") + folder + L"\\ours.shp";
    for (auto _ : state) {
        ShapeStorage storage(path);
        if (!storage.Create(kGeometryPoint, 1) || !storage.AddField(kFieldNumeric, L"id", 9, 0) ||
            !storage.AddField(kFieldText, L"name", 20, 0) || !storage.AddField(kFieldNumeric, L"height", 10, 3))
            state.SkipWithError("create");
        AttributeValues values{};
        SetAttributeText(values[1], L"name");
        for (int i = 0; i < count; ++i) {
            values[0].number = i;
            values[2].number = i * 0.001;
            if (!storage.AddPoint(PointAt(i), values, nullptr))
                state.SkipWithError("AddPoint");
        }
    }
    state.counters["per_point_us"] =
        benchmark::Counter(count * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void LogGdal(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string path = Root() + "/Empty/gdal.shp";
    for (auto _ : state) {
        OGRLayerH layer = nullptr;
        OGRDataSourceH source = CreateOgrPointLayer(
            path, {{"id", OFTInteger, 9, 0}, {"name", OFTString, 20, 0}, {"height", OFTReal, 10, 3}}, layer);
        for (int i = 0; i < count; ++i) {
            const MapPoint p = PointAt(i);
            if (!AddOgrPoint(layer, p.x, p.y, p.z, i, i * 0.001))
                state.SkipWithError("CreateFeature");
        }
        OGR_DS_Destroy(source);
    }
    state.counters["per_point_us"] =
        benchmark::Counter(count * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What a storage pays to ask for a side file that is not there (a missing ".geo" or ".cpg"), with the
// folder empty and crowded: the name is resolved ignoring case against the folder's listing.
void MissingSideFile(benchmark::State& state, const wchar_t* folder) {
    Root();
    const std::wstring path = std::wstring(L"\\") + folder + L"\\JOB.geo";
    for (auto _ : state)
        benchmark::DoNotOptimize(files::FileExists(path));
}

} // namespace

BENCHMARK_CAPTURE(MissingSideFile, empty_folder, L"Empty")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MissingSideFile, crowded_folder, L"Crowded")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LogOurs, empty_folder, L"Empty")
    ->Arg(2000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(LogOurs, crowded_folder, L"Crowded")->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LogGdal)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
