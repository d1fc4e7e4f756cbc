// DXF jobs: opening the 200,000-entity drawing of make_bench_drawings.py as a job (reading and
// building its layers) against GDAL reading it; logging one point with two values into jobs of
// 20,000 and 200,000 entities, what a surveyor waits for at every point; 500 points logged into a
// new job against GDAL writing 500 points; an export of 10,000 points into a new drawing; and the
// peak memory of opening the job against GDAL's read of the same drawing. The drawings come from
// the folder named by VELTRA_DXF_BENCH_DIR; the 20,000-entity job is written here.
#include "app/storage/dxf/bench/gdal_read.h"
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
        // The copies of the drawings are large: they go with the run (a copy of the name outlives
        // the statics).
        static const std::string* doomed = new std::string(pattern);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(*doomed, error);
        });
        return pattern;
    }();
    return root;
}

// Puts the drawing into the device root as the job's file; false when it is missing.
bool PlaceJob(const std::string& source, const std::wstring& job, const std::string& name) {
    for (const char* side : {".dfs", ".dft", ".prj", ".tmp", ".end"})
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
    for (auto _ : state)
        if (!ReadGdalOnce(path)) {
            state.SkipWithError("GDAL cannot open the drawing");
            return;
        }
}

// The peak resident memory in MB of `read` run in a child forked from this process; -1 when it failed.
template <typename Read> double ChildPeakMb(Read read) {
    const pid_t child = fork();
    if (child == 0)
        _exit(read() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Opening the job against GDAL reading the same drawing, each in a fresh child, in turn: the peaks
// and their ratio (the median of the pairs). Registered first, so that the children start from a
// process that has read nothing yet.
void PeakMemory(benchmark::State& state, const char* name) {
    Root();
    if (!PlaceJob(Drawing(name), L"\\peak.dxf", "peak")) {
        state.SkipWithError("missing drawing: run make_bench_drawings.py");
        return;
    }
    const std::string path = Drawing(name);
    std::vector<double> ours, gdal, ratios;
    for (auto _ : state) {
        const double job = ChildPeakMb([] {
            DxfMap map(L"\\peak.dxf");
            return map.Open(L"\\peak.dxf") == 1 && map.GetVectorLayerCount() > 0;
        });
        const double peer = ChildPeakMb([&] {
            GDALAllRegister();
            return ReadGdalOnce(path);
        });
        if (job < 0 || peer <= 0) {
            state.SkipWithError("a read failed");
            return;
        }
        ours.push_back(job);
        gdal.push_back(peer);
        ratios.push_back(job / peer);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["ours_MB"] = median(ours);
    state.counters["gdal_MB"] = median(gdal);
    state.counters["ratio"] = median(ratios);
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
    // The first point of a layer makes its attribute block (a whole save); the rest are timed.
    for (const wchar_t* field : {L"ID", L"Description"})
        storage->AddField(kFieldText, field, 250, 0);
    SetAttributeText(values[0], L"P1");
    SetAttributeText(values[1], L"kerb");
    if (storage->AddPoint({-1, -1, 0}, values, nullptr) != 1) {
        state.SkipWithError("add failed");
        return;
    }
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

void AddPointLarge(benchmark::State& state, const char* name) {
    AddPoint(state, Drawing(name));
}

// `count` points with two values into a new job at `path`; with `defer`, written once at the end.
bool LogPoints(const std::wstring& path, int count, bool defer) {
    const std::string host = Root() + "/" + std::string(path.begin() + 1, path.end());
    std::filesystem::remove(host);
    DxfMap map(path);
    if (defer)
        map.DeferSaves();
    auto* layer = map.Save(path) == 1 ? dynamic_cast<DxfLayer*>(map.OpenLayer(L"Points", true, 1, 1, true)) : nullptr;
    if (layer == nullptr || !layer->Storage().AddField(kFieldText, L"ID", 250, 0) ||
        !layer->Storage().AddField(kFieldText, L"Description", 250, 0))
        return false;
    AttributeValues values{};
    SetAttributeText(values[1], L"kerb");
    for (int i = 0; i < count; ++i) {
        SetAttributeText(values[0], std::to_wstring(i));
        if (layer->Storage().AddPoint({500000.0 + i, 4000000.0 + i, 10}, values, nullptr) != 1)
            return false;
    }
    return !defer || map.WriteDeferred() == 1;
}

// 500 points into a new job, one store each.
void LogPointsNewJob(benchmark::State& state) {
    Root();
    for (auto _ : state)
        if (!LogPoints(L"\\new.dxf", 500, false))
            state.SkipWithError("logging failed");
}

// GDAL writing the same 500 points with their two fields into a new DXF.
void GdalWritePoints(benchmark::State& state) {
    GDALAllRegister();
    const std::string path = Root() + "/gdal.dxf";
    GDALDriverH driver = GDALGetDriverByName("DXF");
    for (auto _ : state) {
        std::filesystem::remove(path);
        GDALDatasetH dataset = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        OGRLayerH layer =
            dataset != nullptr ? GDALDatasetCreateLayer(dataset, "entities", nullptr, wkbPoint25D, nullptr) : nullptr;
        if (layer == nullptr) {
            state.SkipWithError("GDAL cannot write a drawing");
            return;
        }
        for (int i = 0; i < 500; ++i) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint25D);
            OGR_G_SetPoint(point, 0, 500000.0 + i, 4000000.0 + i, 10);
            OGR_F_SetGeometryDirectly(feature, point);
            OGR_F_SetFieldString(feature, OGR_F_GetFieldIndex(feature, "Text"), std::to_string(i).c_str());
            const OGRErr stored = OGR_L_CreateFeature(layer, feature);
            OGR_F_Destroy(feature);
            if (stored != OGRERR_NONE) {
                state.SkipWithError("GDAL cannot store a point");
                GDALClose(dataset);
                return;
            }
        }
        GDALClose(dataset);
    }
}

// An export: 10,000 points copied into a new drawing, written once.
void ExportPoints(benchmark::State& state) {
    Root();
    for (auto _ : state)
        if (!LogPoints(L"\\export.dxf", 10000, true))
            state.SkipWithError("export failed");
}

BENCHMARK_CAPTURE(PeakMemory, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(PeakMemory, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(OpenJob, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(OpenJob, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AddPointSmall)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(AddPointLarge, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(AddPointLarge, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(LogPointsNewJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GdalWritePoints)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
