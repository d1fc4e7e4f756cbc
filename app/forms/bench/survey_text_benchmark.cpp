// The survey text exchange on a file of 100,000 points: importing it into a new survey job (each
// point appended and flushed as a logged one is) and exporting the job again. The file is written
// to $VELTRA_BENCH_DIR (default /tmp/veltra-exchange-bench) as points.txt, so that GDAL can be
// timed on the same file:
//   time ogr2ogr -f CSV out.csv CSV:points.txt -oo HEADERS=NO
#include "app/forms/survey_text_exchange.h"
#include "app/storage/csv/csv_token.h"
#include "app/storage/csv/survey_storage.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kPoints = 100000;

void UseBenchRoot() {
    static const bool done = [] {
        const char* dir = std::getenv("VELTRA_BENCH_DIR");
        const std::filesystem::path path = dir != nullptr ? dir : "/tmp/veltra-exchange-bench";
        std::filesystem::create_directories(path);
        if (!files::SetDeviceRoot(path.string()))
            return false;
        std::string text;
        char line[128];
        for (int i = 0; i < kPoints; ++i) {
            std::snprintf(line, sizeof line, "P%d,%.3f,%.3f,%.3f\r\n", i, 500000 + i * 0.137, 6500000 + i * 0.071,
                          100 + (i % 1000) * 0.01);
            text += line;
        }
        return files::WriteBinaryFile(L"\\points.txt", text);
    }();
    if (!done)
        std::abort();
}

SurveyColumns Columns(CsvToken::ColumnSet& set) {
    return {&set.Find(L"Id"), &set.Find(L"X"), &set.Find(L"Y"), &set.Find(L"Z")};
}

void BM_Import(benchmark::State& state) {
    UseBenchRoot();
    auto tokens = CsvToken::CreatePointExportTokens();
    for (auto _ : state) {
        SurveyStorage job(L"\\job.csv");
        if (job.Create(kGeometryPoint, 1) != 1 ||
            ImportSurveyText(&job, L"\\points.txt", L',', Columns(*tokens)) != kPoints)
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Export(benchmark::State& state) {
    UseBenchRoot();
    auto tokens = CsvToken::CreatePointExportTokens();
    SurveyStorage job(L"\\job.csv");
    if (job.Open() != 1 || job.GetFeatureCount() != kPoints) {
        state.SkipWithError("run BM_Import first");
        return;
    }
    for (auto _ : state)
        if (ExportSurveyText(&job, L"\\out.txt", L',', Columns(*tokens)) != kPoints)
            state.SkipWithError("export failed");
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
