// Reading a large drawing: DxfModel::Read against GDAL's DXF reader (open and a loop over all features), and
// DxfModel::Write. The drawings come from make_bench_drawings.py in the folder named by VELTRA_DXF_BENCH_DIR.
#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Drawing(const char* name) {
    const char* folder = std::getenv("VELTRA_DXF_BENCH_DIR");
    return std::string(folder != nullptr ? folder : ".") + "/" + name;
}

void ReadModel(benchmark::State& state, const char* name) {
    std::string path = Drawing(name);
    for (auto _ : state) {
        DxfInput input;
        if (!input.Open(std::fopen(path.c_str(), "rb"), true)) {
            state.SkipWithError(("cannot open " + path).c_str());
            return;
        }
        DxfModel model;
        if (!model.Read(input)) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(model.GetLayerCount());
    }
}

void ReadGdal(benchmark::State& state, const char* name) {
    GDALAllRegister();
    std::string path = Drawing(name);
    for (auto _ : state) {
        GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        if (dataset == nullptr) {
            state.SkipWithError(("GDAL cannot open " + path).c_str());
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

void WriteModel(benchmark::State& state, const char* name) {
    DxfInput input;
    DxfModel model;
    if (!input.Open(std::fopen(Drawing(name).c_str(), "rb"), true) || !model.Read(input)) {
        state.SkipWithError("read failed");
        return;
    }
    for (auto _ : state) {
        DxfOutput output;
        output.Open(std::fopen("/dev/null", "wb"), true);
        if (!model.Write(output))
            state.SkipWithError("write failed");
    }
}

BENCHMARK_CAPTURE(ReadModel, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadModel, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(WriteModel, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(WriteModel, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
