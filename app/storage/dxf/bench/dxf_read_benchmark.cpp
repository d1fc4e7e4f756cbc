// Reading a large drawing: DxfModel::Read against GDAL's DXF reader (open and a loop over all features), and
// DxfModel::Write. The drawings come from make_bench_drawings.py in the folder named by VELTRA_DXF_BENCH_DIR.
// A job open is the first read of its process, which meets fresh memory: the FirstRead cases read once in a
// child process forked before any other case ran, and report the child's CPU time and its peak memory.
#include "app/storage/dxf/bench/gdal_read.h"
#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Drawing(const char* name) {
    const char* folder = std::getenv("VELTRA_DXF_BENCH_DIR");
    return std::string(folder != nullptr ? folder : ".") + "/" + name;
}

bool ReadModelOnce(const std::string& path) {
    DxfInput input;
    if (!input.Open(std::fopen(path.c_str(), "rb"), true))
        return false;
    DxfModel model;
    if (!model.Read(input))
        return false;
    benchmark::DoNotOptimize(model.GetLayerCount());
    return true;
}

// Each iteration reads once in a fresh child; its CPU time is the iteration's time.
void FirstRead(benchmark::State& state, const char* name, bool gdal) {
    GDALAllRegister();
    std::string path = Drawing(name);
    double peakMb = 0;
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0)
            _exit((gdal ? ReadGdalOnce(path) : ReadModelOnce(path)) ? 0 : 1);
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(("first read failed: " + path).c_str());
            return;
        }
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
        state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
        peakMb = std::max(peakMb, static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_MB"] = peakMb;
}

// Reads in this process: from the second iteration on, the memory of the drawing before is reused.
void ReadModel(benchmark::State& state, const char* name) {
    std::string path = Drawing(name);
    for (auto _ : state)
        if (!ReadModelOnce(path)) {
            state.SkipWithError(("cannot read " + path).c_str());
            return;
        }
}

void ReadGdal(benchmark::State& state, const char* name) {
    GDALAllRegister();
    std::string path = Drawing(name);
    for (auto _ : state)
        if (!ReadGdalOnce(path)) {
            state.SkipWithError(("GDAL cannot read " + path).c_str());
            return;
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

// Registered first, so the children are forked from a process that has read nothing yet.
BENCHMARK_CAPTURE(FirstRead, ours_r12, "bench_r12.dxf", false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(FirstRead, gdal_r12, "bench_r12.dxf", true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(FirstRead, ours_r2000, "bench_r2000.dxf", false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(FirstRead, gdal_r2000, "bench_r2000.dxf", true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(ReadModel, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadModel, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(WriteModel, r12, "bench_r12.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(WriteModel, r2000, "bench_r2000.dxf")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
