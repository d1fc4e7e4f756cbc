// AXF jobs as logging uses them: 10,000 points and 1,000 lines inserted one by one (each its own
// committed statement), the job reopened, every feature read back (geometry and attributes, one
// coded field), and the same SQL through raw SQLite beside it (prepared per feature as written,
// and prepared once with the key bound). Run from any folder:
//   axf_benchmark --benchmark_counters_tabular=true
// The jobs are made under $TMPDIR (the build disk when TMPDIR points there).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/storage/axf/axf_layer.h"
#include "app/storage/axf/axf_map.h"
#include "app/storage/shape/poly_line.h"
#include "app/storage/shape/shape_line.h"
#include "platform/files/device_root.h"

namespace {

// Also the number of features Reopen expects and the last key the raw reads ask for, so the
// benchmarks must share it.
constexpr int kPoints = 10000;
constexpr int kLines = 1000;

// The static is set up once per process, so the benchmarks share one folder and the later ones
// find the job InsertPoints left there.
std::string Root() {
    static const std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-axf-bench-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
        // afterwards.
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        // From here on a device path such as "\points.axf" leads into this folder, and the raw
        // SQLite benchmarks can open the same file by its host path.
        files::SetDeviceRoot(pattern);
        return pattern;
    }();
    return root;
}

// A fresh job from the committed schema script (its features removed).
std::wstring MakeJob(const std::string& name) {
    const std::string host = Root() + "/" + name;
    // A file left by an earlier call would make the script run against existing tables.
    std::filesystem::remove(host);
    std::ifstream in(std::string(VELTRA_SOURCE_ROOT) + "/app/storage/axf/tests/data/job.sql");
    std::stringstream script;
    // The deletes are appended to the script, so one sqlite3_exec makes the tables and empties
    // them.
    script << in.rdbuf() << "DELETE FROM Trees; DELETE FROM Roads; DELETE FROM Wells; DELETE FROM Parcels;";
    sqlite3* db = nullptr;
    sqlite3_open(host.c_str(), &db);
    if (sqlite3_exec(db, script.str().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_close(db);
    // Returns the device path, not the host path. Widening character by character suits the plain
    // ASCII names used here.
    return L"\\" + std::wstring(name.begin(), name.end());
}

// The indexes follow the column order of Trees as RawReadBack selects it: 0 Species, 1 Height, 2
// Girth, 5 Surface, 7 Size. Height runs from 1 to 50 and starts over: i = 49 gives 50, i = 50
// gives 1. Surface is the coded field, so each insert includes a domain lookup.
void Values(AttributeValues& values, int i) {
    SetAttributeText(values[0], L"Oak");
    values[1].number = 1 + i % 50;
    values[2].number = i;
    SetAttributeText(values[5], L"Gravel");
    values[7].number = 1;
}

SqlCompact::Storage& StorageOf(SqlCompact::Map& map, int index) {
    // The casts are unchecked: index must name a vector layer of an AXF map. The callers use 0 for
    // the trees and 2 for the roads.
    return static_cast<SqlCompact::Layer*>(map.GetVectorLayer(index))->GetAxfStorage();
}

// Making the job and opening the map lie inside the timed loop, so their cost is spread over the
// inserts.
void InsertPoints(benchmark::State& state) {
    for (auto _ : state) {
        const std::wstring path = MakeJob("points.axf");
        SqlCompact::Map map(path);
        map.Open(path);
        SqlCompact::Storage& trees = StorageOf(map, 0);
        AttributeValues values{};
        for (int i = 0; i < kPoints; ++i) {
            Values(values, i);
            if (trees.AddPoint({15 + i * 1e-4, 48 + i * 1e-4, 0}, values, nullptr) != 1)
                std::abort();
        }
    }
    // kIsRate divides the value by the measured seconds and kInvert turns the result over, which
    // leaves milliseconds per insert: 10,000 points give 10, and 20 seconds make 10 / 20 = 0.5,
    // inverted 2 ms. This holds for a single iteration, as registered below.
    state.counters["per_insert_ms"] = benchmark::Counter(kPoints * 1e-3, benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
}

void RawInsertPoints(benchmark::State& state) {
    for (auto _ : state) {
        // Called only to make the file; the device path it returns is not needed, as SQLite opens
        // the host path.
        MakeJob("raw.axf");
        sqlite3* db = nullptr;
        sqlite3_open((Root() + "/raw.axf").c_str(), &db);
        // SQLite keeps this setting per connection and has it off by default; with it on, the
        // inserts pay for the foreign key checks.
        sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        for (int i = 0; i < kPoints; ++i) {
            // What the storage does per point: the domain lookup, the insert, reading the new row.
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "select code, description from d_surface", -1, &s, nullptr);
            int code = 0;
            // Stops at the first matching description without regard to case, as Storage::FindCode
            // does.
            while (sqlite3_step(s) == SQLITE_ROW)
                if (sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "gravel") == 0) {
                    code = sqlite3_column_int(s, 0);
                    break;
                }
            sqlite3_finalize(s);
            sqlite3_prepare_v2(db, "INSERT INTO Trees(shape_x, shape_y, Species, Height, Girth, Surface, Size, "
                                   "axf_status, axf_timestamp) VALUES(?, ?, 'Oak', ?, ?, ?, 1, 1, datetime('now'))",
                               -1, &s, nullptr);
            sqlite3_bind_double(s, 1, 15 + i * 1e-4);
            sqlite3_bind_double(s, 2, 48 + i * 1e-4);
            sqlite3_bind_double(s, 3, 1 + i % 50);
            sqlite3_bind_int(s, 4, i);
            sqlite3_bind_int(s, 5, code);
            if (sqlite3_step(s) != SQLITE_DONE)
                std::abort();
            sqlite3_finalize(s);
            sqlite3_prepare_v2(db, "select axf_objectid, objectid, axf_status from Trees where rowid=?", -1, &s, nullptr);
            // The rowid comes from the same connection straight after the insert, so it is that of
            // the new tree.
            sqlite3_bind_int64(s, 1, sqlite3_last_insert_rowid(db));
            sqlite3_step(s);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
    }
    state.counters["per_insert_ms"] = benchmark::Counter(kPoints * 1e-3, benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
}

void InsertLines(benchmark::State& state) {
    for (auto _ : state) {
        const std::wstring path = MakeJob("lines.axf");
        SqlCompact::Map map(path);
        map.Open(path);
        SqlCompact::Storage& roads = StorageOf(map, 2);
        AttributeValues values{};
        SetAttributeText(values[0], L"Main");
        SetAttributeText(values[1], L"Lane");
        for (int i = 0; i < kLines; ++i) {
            auto line = roads.NewLine();
            for (int v = 0; v < 20; ++v)
                line->AddPoint({i + v * 0.5, v * 0.25, 0});
            if (roads.AddLine(*line, values) != 1)
                std::abort();
        }
    }
    state.counters["per_insert_ms"] = benchmark::Counter(kLines * 1e-3, benchmark::Counter::kIsRate |
                                                                            benchmark::Counter::kInvert);
}

// Reads the job InsertPoints left behind, so that benchmark has to run first. The count check also
// stops the run if the job is missing or incomplete.
void Reopen(benchmark::State& state) {
    const std::wstring path = L"\\points.axf";
    for (auto _ : state) {
        SqlCompact::Map map(path);
        if (map.Open(path) != 1 || StorageOf(map, 0).GetFeatureCount() != kPoints)
            std::abort();
    }
}

void ReadBack(benchmark::State& state) {
    const std::wstring path = L"\\points.axf";
    // Opened before the timed loop, so only the reads by feature are measured here; opening has
    // its own benchmark, Reopen.
    SqlCompact::Map map(path);
    map.Open(path);
    SqlCompact::Storage& trees = StorageOf(map, 0);
    for (auto _ : state) {
        AttributeValues values;
        MapPoint p;
        for (int i = 0; i < trees.GetFeatureCount(); ++i)
            if (trees.GetPoint(i, p) != 1 || trees.ReadAttributes(i, values, nullptr) != 1)
                std::abort();
    }
    // One iteration reads each point once, so points times iterations over the measured time is
    // the rate: 3 iterations in 2 seconds are 15,000 per second.
    state.counters["features_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void RawReadBack(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open((Root() + "/points.axf").c_str(), &db);
    for (auto _ : state) {
        // Asks by key instead of by list index, which relies on the inserted trees having the
        // axf_objectid values 1 to kPoints.
        for (int key = 1; key <= kPoints; ++key) {
            // The same queries, each prepared for its one feature as the storage does.
            const std::string k = std::to_string(key);
            for (const std::string& sql :
                 {"select \"shape_x\", \"shape_y\" from \"Trees\" where \"axf_objectid\"='" + k + "'",
                  "select  \"Species\", \"Height\", \"Girth\", \"Planted\", \"Checked\", \"Surface\", \"Hollow\", "
                  "\"Size\", \"Notes\", \"Seen\", \"Leaves\" from \"Trees\" where \"axf_objectid\"='" + k + "'",
                  std::string("select code, description from \"d_surface\""),
                  std::string("select code, description from \"d_empty\"")}) {
                // The key is part of the text, so the statement is different for each feature and
                // has to be prepared again.
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
                while (sqlite3_step(s) == SQLITE_ROW)
                    if (sqlite3_column_count(s) == 2 && sqlite3_column_int(s, 0) == 2)
                        break;
                sqlite3_finalize(s);
            }
        }
    }
    sqlite3_close(db);
    state.counters["features_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The floor for the same reads: each statement prepared once and bound with the feature's key.
void RawReadBackPrepared(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open((Root() + "/points.axf").c_str(), &db);
    sqlite3_stmt* statements[4] = {};
    const char* texts[4] = {
        "select \"shape_x\", \"shape_y\" from \"Trees\" where \"axf_objectid\"=?",
        "select  \"Species\", \"Height\", \"Girth\", \"Planted\", \"Checked\", \"Surface\", "
        "\"Hollow\", \"Size\", \"Notes\", \"Seen\", \"Leaves\" from \"Trees\" where \"axf_objectid\"=?",
        "select code, description from \"d_surface\"", "select code, description from \"d_empty\""};
    for (int k = 0; k < 4; ++k)
        sqlite3_prepare_v2(db, texts[k], -1, &statements[k], nullptr);
    for (auto _ : state) {
        for (int key = 1; key <= kPoints; ++key) {
            const std::string k = std::to_string(key);
            // Only the first two statements have a parameter; the domain reads take none.
            // SQLITE_TRANSIENT makes SQLite copy the text, so k may go at the end of the round.
            for (int q = 0; q < 2; ++q)
                sqlite3_bind_text(statements[q], 1, k.c_str(), -1, SQLITE_TRANSIENT);
            // The point read to its end; the attribute row held while its domains are read, as the
            // storage does (two read transactions).
            while (sqlite3_step(statements[0]) == SQLITE_ROW) {
            }
            // A missing row stops the run, since a read that finds nothing would look faster than
            // it is.
            if (sqlite3_step(statements[1]) != SQLITE_ROW)
                std::abort();
            for (int q = 2; q < 4; ++q)
                while (sqlite3_step(statements[q]) == SQLITE_ROW)
                    if (sqlite3_column_int(statements[q], 0) == 2)
                        break;
            // Ends the attribute row held until now and the domain reads left early. Without the
            // reset the next bind would be refused, as SQLite does not bind to a statement that is
            // still running.
            for (sqlite3_stmt* s : statements)
                sqlite3_reset(s);
        }
    }
    for (sqlite3_stmt* s : statements)
        sqlite3_finalize(s);
    sqlite3_close(db);
    state.counters["features_per_s"] = benchmark::Counter(
        static_cast<double>(kPoints) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Benchmarks run in the order they are registered, and this one leaves the points.axf that Reopen
// and the three read benchmarks need, so it must stay first. A filter has to include it for the
// same reason. One iteration is set because the insert counters count the inserts of a single
// pass.
BENCHMARK(InsertPoints)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RawInsertPoints)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Reopen)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(RawReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(RawReadBackPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
