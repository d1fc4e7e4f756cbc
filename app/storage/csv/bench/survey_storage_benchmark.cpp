// A survey job of 100,000 long records: appending them one by one (each flushed), opening the
// file, and one deletion that rewrites it. The job is left at $VELTRA_BENCH_JOB (default
// /tmp/veltra-survey-bench/job.csv) so that GDAL's scan can be timed on the same file:
//   time ogrinfo -al -so -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo Z_POSSIBLE_NAMES=Z job.csv
#include "app/storage/csv/survey_storage.h"
#include "platform/files/device_root.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kPoints = 100000;

// The static initialiser runs once per process, so each benchmark can call this first whichever of
// them a filter selects. The job's directory becomes the device root and must exist before files
// are created in it.
void UseBenchRoot() {
    static const bool done = [] {
        const char* job = std::getenv("VELTRA_BENCH_JOB");
        const std::filesystem::path path = job != nullptr ? job : "/tmp/veltra-survey-bench/job.csv";
        std::filesystem::create_directories(path.parent_path());
        return files::SetDeviceRoot(path.parent_path().string());
    }();
    (void)done;
}

std::wstring JobPath() {
    const char* job = std::getenv("VELTRA_BENCH_JOB");
    return L"\\" + std::filesystem::path(job != nullptr ? job : "job.csv").filename().wstring();
}

// Builds a repeatable fix for point i, one second apart. For i = 3661 the time is 01:01:01; from i
// = 86400 the hour wraps to 0 while the day stays 17.
GpsData Fix(int i) {
    GpsData d;
    d.latitude = 46.0 + i * 1e-6;
    d.longitude = 14.5 + i * 1e-6;
    d.altitude = 300 + (i % 100) * 0.01;
    d.satellites = 14;
    d.pdop = 1.4f;
    d.status = 5;
    d.glonass = true;
    d.hrms = 0.012f;
    d.vrms = 0.02f;
    d.year = 2026;
    d.month = 12;
    d.day = 17;
    d.hour = static_cast<uint16_t>(i / 3600 % 24);
    d.minute = static_cast<uint16_t>(i / 60 % 60);
    d.second = static_cast<uint16_t>(i % 60);
    d.antennaHeight = 2.0;
    return d;
}

// Leaves behind the job that the two later benchmarks open, so it has to run before them; the
// library runs benchmarks in registration order.
void AddPoints(benchmark::State& state) {
    UseBenchRoot();
    for (auto _ : state) {
        SurveyStorage storage(JobPath());
        storage.SetCoordinateSystem(L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
                                    L"298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]");
        if (!storage.Create(1, 1)) {
            state.SkipWithError("cannot create the job");
            return;
        }
        AttributeValues values{};
        for (int i = 0; i < kPoints; ++i) {
            SetAttributeText(values[0], std::to_wstring(i + 1));
            const GpsData data = Fix(i);
            storage.AddPoint({14.5 + i * 1e-6, 46.0 + i * 1e-6, 300.0}, values, &data);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(AddPoints)->Unit(benchmark::kMillisecond)->Iterations(1);

// The count check also catches appends that never reached the file. It needs the full job, so it
// must run before DeleteOne removes points.
void OpenJob(benchmark::State& state) {
    UseBenchRoot();
    for (auto _ : state) {
        SurveyStorage storage(JobPath());
        if (!storage.Open() || storage.GetFeatureCount() != kPoints) {
            state.SkipWithError("the job did not open with every point");
            return;
        }
    }
}
BENCHMARK(OpenJob)->Unit(benchmark::kMillisecond);

// Opening the job is kept out of the timing. Each iteration deletes the middle record, index 50000
// of 100000 the first time, and the deletions accumulate: three successful ones leave 99997
// points.
void DeleteOne(benchmark::State& state) {
    UseBenchRoot();
    for (auto _ : state) {
        state.PauseTiming();
        SurveyStorage storage(JobPath());
        storage.Open();
        state.ResumeTiming();
        if (!storage.DeleteFeature(storage.GetFeatureCount() / 2)) {
            state.SkipWithError("the rewrite failed");
            return;
        }
    }
}
BENCHMARK(DeleteOne)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
