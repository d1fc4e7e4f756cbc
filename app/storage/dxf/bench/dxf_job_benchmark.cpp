// DXF jobs: opening the 200,000-entity drawing of make_bench_drawings.py as a job (reading and
// building its layers) against GDAL reading it, and logging one point into jobs of 20,000 and
// 200,000 entities, the rewrite a surveyor waits for at every point. The drawings come from the
// folder named by VELTRA_DXF_BENCH_DIR; the 20,000-entity job is written here.
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string Drawing(const char* name) {
    const char* folder = std::getenv("VELTRA_DXF_BENCH_DIR");
    return std::string(folder != nullptr ? folder : ".") + "/" + name;
}

// A device root in a temporary folder, made once.
const std::string& Root() {
    static const std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-dxf-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr || !files::SetDeviceRoot(pattern))
            std::abort();
        return pattern;
    }();
    return root;
}

// Puts the drawing into the device root as the job's file; false when it is missing.
bool PlaceJob(const std::string& source, const std::wstring& job, const std::string& name) {
    for (const char* side : {".dfs", ".dft", ".prj", ".tmp"})
        std::filesystem::remove(Root() + "/" + name + side);
    std::error_code error;
    std::filesystem::copy_file(source, Root() + "/" + name + ".dxf", std::filesystem::copy_options::overwrite_existing,
                               error);
    (void)job;
    return !error;
}

// An R12 drawing of n / 2 POINTs and n / 2 three-vertex 3-D POLYLINEs on 10 layers, as the script makes.
std::string WriteSmallDrawing(int entities) {
    const std::string path = Root() + "/small_source.dxf";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs("  0\nSECTION\n  2\nENTITIES\n", out);
    for (int i = 0; i < entities / 2; ++i) {
        const double x = 500000.0 + i * 0.731, y = 4000000.0 + (i % 977) * 1.37;
        std::fprintf(out, "  0\nPOINT\n  8\nLAYER%d\n 10\n%.8f\r\n 20\n%.8f\r\n 30\n%.8f\r\n", i % 10, x, y,
                     100.0 + i % 50);
        std::fprintf(out, "  0\nPOLYLINE\n  8\nLAYER%d\n 66\n     1\n 70\n     8\n", i % 10);
        const double v[3][3] = {{x, y, 1}, {x + 1.5, y + 0.25, 2}, {x + 3, y - 1, 3}};
        for (const auto& p : v)
            std::fprintf(out, "  0\nVERTEX\n  8\nLAYER%d\n 10\n%.8f\r\n 20\n%.8f\r\n 30\n%.8f\r\n 70\n    32\n", i % 10,
                         p[0], p[1], p[2]);
        std::fprintf(out, "  0\nSEQEND\n  8\nLAYER%d\n", i % 10);
    }
    std::fputs("  0\nENDSEC\n  0\nEOF\n", out);
    std::fclose(out);
    return path;
}

void OpenJob(benchmark::State& state, const char* name) {
    Root();
    if (!PlaceJob(Drawing(name), L"\\open.dxf", "open")) {
        state.SkipWithError("missing drawing: run make_bench_drawings.py");
        return;
    }
    for (auto _ : state) {
        auto map = std::make_unique<DxfMap>(L"\\open.dxf");
        if (map->Open(L"\\open.dxf") != 1) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(map->GetVectorLayerCount());
        state.PauseTiming(); // the destructor's rewrite is no part of opening
        map.reset();
        state.ResumeTiming();
    }
}

void ReadGdal(benchmark::State& state, const char* name) {
    GDALAllRegister();
    const std::string path = Drawing(name);
    for (auto _ : state) {
        GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        if (dataset == nullptr) {
            state.SkipWithError("GDAL cannot open the drawing");
            return;
        }
        long features = 0;
        for (int i = 0; i < GDALDatasetGetLayerCount(dataset); ++i) {
            OGRLayerH layer = GDALDatasetGetLayer(dataset, i);
            OGR_L_ResetReading(layer);
            while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
                ++features;
                OGR_F_Destroy(feature);
            }
        }
        benchmark::DoNotOptimize(features);
        GDALClose(dataset);
    }
}

void AddPoint(benchmark::State& state, const std::string& source) {
    Root();
    if (!PlaceJob(source, L"\\add.dxf", "add")) {
        state.SkipWithError("missing drawing: run make_bench_drawings.py");
        return;
    }
    DxfMap map(L"\\add.dxf");
    if (map.Open(L"\\add.dxf") != 1 || map.GetVectorLayerCount() == 0) {
        state.SkipWithError("open failed");
        return;
    }
    DxfStorage* storage = map.GetStorage(0);
    AttributeValues values{};
    double x = 0;
    for (auto _ : state) {
        if (storage->AddPoint({x, x, 0}, values, nullptr) != 1) {
            state.SkipWithError("add failed");
            return;
        }
        x += 1;
    }
}

void AddPointSmall(benchmark::State& state) {
    Root();
    AddPoint(state, WriteSmallDrawing(20000));
}

void AddPointLarge(benchmark::State& state) {
    AddPoint(state, Drawing("bench_r12.dxf"));
}

BENCHMARK_CAPTURE(OpenJob, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AddPointSmall)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(AddPointLarge)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
