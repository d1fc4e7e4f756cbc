// One system of each projection family, WGS 84 to grid (TransFromLGWGS84) and back
// (TransIntoLGWGS84) through the runtime, against PROJ on the same points in the same process:
//   proj_a  proj_trans_array with the projection step alone (PROJ's pipeline from geographic
//           radians on the system's ellipsoid), so without a datum step even where ours takes one;
//   proj_b  proj_trans_array from WGS 84 through the same geocentric step our runtime takes
//           (+towgs84 with the datum's own shift, which the projection file gives some datums, or
//           0,0,0 on the system's ellipsoid); left out on the WGS 84 ellipsoid, where PROJ has no
//           datum step to take. Its forward must land within 1 cm of ours, or the row is refused.
// The EPSG systems are read from their ".prj" (ESRI) texts of the EPSG corpus in projection-file
// mode, as the program reads them; the others are the test systems of projection_systems.cpp.
//   datum   the library's own functions for what ours computes besides the projection, and PROJ A
//           does not: forward the WGS 84 geocentric form (results 3 to 5) and the change onto the
//           system's ellipsoid (first-order next to WGS 84's, else Bowring's), with the sine and
//           cosine of the latitude it gives; inverse the way back. No bookkeeping, no projection:
//           a floor under ours, given in the table against PROJ A.
// The points are a lattice of 1,000 x 1,000 over the system's area (--points=N for another count,
// rounded to a square), the grid side made by our own forward. The counter ns_per_point is the
// time of one point. After the runs a table gives ours / PROJ per family and direction (medians
// when --benchmark_repetitions is given; --benchmark_enable_random_interleaving=true interleaves
// the repetitions of ours and PROJ's, so that a busy machine slows both alike). Release builds
// give the figures.
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/engine/wgs84.h"
#include "coordinates/transform/projections/tests/projection_systems.h"

#include <benchmark/benchmark.h>
#include <proj.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

int g_side = 1000; // lattice side: g_side^2 points

struct Family {
    const char* label;
    const char* epsg;              // a system of the EPSG corpus, read from its ESRI text; or null
    const char* key;               // else the test system of projection_systems.cpp
    const char* proj;              // its projection for PROJ (EPSG systems: the corpus's projection step)
    double lon0, lon1, lat0, lat1; // the lattice (EPSG systems: the corpus's area of use)
    bool wgs84Ellipsoid;           // no proj_b
};

std::vector<Family> g_families = {
    {"utm_32633", "32633", nullptr, nullptr, 0, 0, 0, 0, true},
    {"lambert_2sp_2154", "2154", nullptr, nullptr, 0, 0, 0, 0, false},
    {"double_stereographic_28992", "28992", nullptr, nullptr, 0, 0, 0, 0, false},
    {"hotine_a_3375", "3375", nullptr, nullptr, 0, 0, 0, 0, false},
    {"hotine_a_nad83_3079", "3079", nullptr, nullptr, 0, 0, 0, 0, false},
    {"krovak_5514", "5514", nullptr, nullptr, 0, 0, 0, 0, false},
    {"lambert_belgium", nullptr, "belgian72",
     "+proj=lcc +lat_0=90 +lon_0=4.367486673082 +lat_1=49.8333333333333 +lat_2=51.1666666666667 "
     "+x_0=150000.01256 +y_0=5400088.4378 +ellps=intl",
     2.5, 6.5, 49.5, 51.5, false},
    {"hotine_b", nullptr, "hotine_b_borneo",
     "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.3158204722222 +gamma=53.1301023611111 +k=0.99984 "
     "+x_0=590476.87 +y_0=442857.65 +ellps=evrstSS",
     110, 118, 1, 6.5, false},
    {"oblique_mercator_83", nullptr, "om83_alaska1",
     "+proj=omerc +no_uoff +lat_0=57 +lonc=-133.666666666667 +alpha=323.130102361111 +gamma=323.130102361111 "
     "+k=0.9999 +x_0=5000000 +y_0=-5000000 +ellps=GRS80",
     -141, -130, 54.5, 60, false},
    {"stereographic_polar", nullptr, "stere_ups_north",
     "+proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84", -180, 180, 60, 89, true},
    {"cassini_soldner", nullptr, "cassini_trinidad",
     "+proj=cass +lat_0=10.4416666666667 +lon_0=-61.3333333333333 +x_0=86501.46392052 +y_0=65379.0134283 "
     "+a=6378293.64520876 +b=6356617.98767984",
     -62, -60.5, 10, 11, false},
    {"eov", nullptr, "eov_hd72",
     "+proj=somerc +lat_0=47.1443937222222 +lon_0=19.0485717777778 +k_0=0.99993 +x_0=650000 +y_0=200000 "
     "+ellps=GRS67",
     16.2, 22.8, 45.8, 48.5, false},
    {"nad27_transverse_mercator", nullptr, "tm27_arizona_east",
     "+proj=tmerc +lat_0=31 +lon_0=-110.166666666667 +k=0.9999 +x_0=152400.30480061 +y_0=0 +ellps=clrk66", -110.85,
     -109.48, 31, 37, false},
    {"nad27_lambert_table", nullptr, "lcc27_alaska10",
     "+proj=lcc +lat_1=53.8333333333333 +lat_2=51.8333333333333 +lat_0=51 +lon_0=-176 +x_0=914401.828803658 "
     "+y_0=0 +ellps=clrk66",
     -180, -168, 51, 54, false},
};

// The ESRI texts, projection steps and areas of the EPSG systems above, from the corpus.
struct CorpusEntry {
    std::string esri, step;
    double west = 0, south = 0, east = 0, north = 0;
};
std::map<std::string, CorpusEntry> g_corpus;
std::vector<std::string> g_keep; // the projection strings the families point to

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool ReadCorpus() {
    gzFile in = gzopen(VELTRA_SOURCE_ROOT "/coordinates/transform/projections/tests/data/epsg_corpus.txt.gz", "rb");
    if (in == nullptr)
        return false;
    std::map<std::string, CorpusEntry> steps; // by step id
    std::vector<char> buffer(1 << 16);
    std::string line;
    while (gzgets(in, buffer.data(), static_cast<int>(buffer.size())) != nullptr) {
        line += buffer.data();
        if (line.empty() || line.back() != '\n')
            continue;
        line.pop_back();
        if (line.compare(0, 5, "step\t") == 0) {
            const std::vector<std::string> f = SplitTabs(line);
            CorpusEntry& e = steps[f[1]];
            e.west = std::stod(f[3]);
            e.south = std::stod(f[4]);
            e.east = std::stod(f[5]);
            e.north = std::stod(f[6]);
            e.step = f[7];
        } else if (line.compare(0, 7, "system\t") == 0) {
            const std::vector<std::string> f = SplitTabs(line);
            for (const Family& family : g_families)
                if (family.epsg != nullptr && f[1] == family.epsg) {
                    g_corpus[f[1]] = steps[f[3]];
                    g_corpus[f[1]].esri = f[4];
                }
        }
        line.clear();
    }
    gzclose(in);
    for (Family& family : g_families) {
        if (family.epsg == nullptr)
            continue;
        const auto found = g_corpus.find(family.epsg);
        if (found == g_corpus.end())
            return false;
        g_keep.push_back(found->second.step);
        family.proj = g_keep.back().c_str();
        family.lon0 = found->second.west;
        family.lon1 = found->second.east;
        family.lat0 = found->second.south;
        family.lat1 = found->second.north;
    }
    return true;
}

// A runtime started on a family's system, with the factory that built the system.
struct Runtime {
    explicit Runtime(const Family& f) {
        std::wstring wkt;
        if (f.epsg != nullptr) {
            const std::string& esri = g_corpus[f.epsg].esri;
            wkt.assign(esri.begin(), esri.end()); // the ESRI texts of these systems are ASCII
            CTULMLibraryLock lock;
            SetPrjLoading(true);
            system = factory.CreateFromWKT(wkt.c_str());
            SetPrjLoading(false);
        } else {
            system = factory.CreateFromWKT(projection_test::SystemWkt(f.key).c_str());
        }
        started = runtime.StartTransfo(system) == 1;
    }

    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* system = nullptr;
    CKRAVCoordinateSystem runtime;
    bool started = false;
};

struct Points {
    std::vector<double> lon, lat, first, second; // degrees; the grid in the system's units
    std::vector<double> localLat, localHeight;   // radians, metres: on the system's ellipsoid
};

constexpr double kWgs84A = 6378137.0, kWgs84E2 = 0.0066943799901413165;

// The datum step alone, as the runtime takes it for a datum without a shift (see the head).
struct DatumStep {
    const CKRAVLatLongProj* datum;

    void Forward(double lat, double lon, double& localLat, double& localHeight) const {
        // Results 3 to 5 at height 0, the latitude's sine and cosine kept for the later steps as
        // the runtime keeps them.
        const double s = std::sin(lat), c = std::cos(lat);
        const double n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * s * s);
        const double x = n * c * std::cos(lon), y = n * c * std::sin(lon), z = (1.0 - kWgs84E2) * n * s;
        if (datum->HasWgs84Ellipsoid()) {
            localLat = lat;
            localHeight = 0.0;
            benchmark::DoNotOptimize(x + y + z);
            return;
        }
        if (datum->NextToWgs84Ellipsoid())
            krav::ShiftToNearbyEllipsoid(datum->m_a, kWgs84E2, datum->m_e2 - kWgs84E2, lat, s, c, 0.0, localLat,
                                         localHeight);
        else
            krav::GeocentricToLatitudeAndHeight(datum->m_a, datum->m_e2, x, y, z, localLat, localHeight);
        benchmark::DoNotOptimize(x + y + z + std::sin(localLat) + std::cos(localLat));
    }

    double Inverse(double localLat, double lon, double localHeight) const {
        if (datum->HasWgs84Ellipsoid())
            return localLat;
        double lat, height;
        if (datum->NextToWgs84Ellipsoid()) {
            krav::ShiftToNearbyEllipsoid(datum->m_a, datum->m_e2, kWgs84E2 - datum->m_e2, localLat, std::sin(localLat),
                                         std::cos(localLat), localHeight, lat, height);
        } else {
            double x, y, z;
            krav::GeodeticToGeocentric(datum->m_a, datum->m_e2, localLat, lon, localHeight, x, y, z);
            krav::GeocentricToLatitudeAndHeight(kWgs84A, kWgs84E2, x, y, z, lat, height);
        }
        return lat + height;
    }
};

const Points& PointsOf(const Family& f) {
    static std::map<const Family*, std::unique_ptr<Points>> cache;
    std::unique_ptr<Points>& p = cache[&f];
    if (p)
        return *p;
    p = std::make_unique<Points>();
    const size_t count = static_cast<size_t>(g_side) * static_cast<size_t>(g_side);
    const double span = g_side > 1 ? g_side - 1.0 : 1.0;
    Runtime runtime(f);
    const DatumStep datum{dynamic_cast<const CKRAVLatLongProj*>(runtime.runtime.GetProjection())};
    for (size_t i = 0; i < count; ++i) {
        const double lat = f.lat0 + (f.lat1 - f.lat0) * static_cast<double>(i / g_side) / span;
        double lon = f.lon0 + (f.lon1 - f.lon0) * static_cast<double>(i % g_side) / span;
        if (lon > 180.0)
            lon -= 360.0;
        CKRAVGeoPos in(lat * krav::kDegToRad, lon * krav::kDegToRad, 0.0);
        CKRAVGeoPosTrans out;
        runtime.runtime.TransFromLGWGS84(in, out);
        p->lat.push_back(lat);
        p->lon.push_back(lon);
        p->first.push_back(out.x);
        p->second.push_back(out.y);
        double localLat = 0.0, localHeight = 0.0;
        if (datum.datum != nullptr)
            datum.Forward(in.x, in.y, localLat, localHeight);
        p->localLat.push_back(localLat);
        p->localHeight.push_back(localHeight);
    }
    return *p;
}

void PerPoint(benchmark::State& state, size_t count) {
    state.counters["ns_per_point"] = benchmark::Counter(
        static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Krav(benchmark::State& state, const Family* f, bool forward) {
    const Points& points = PointsOf(*f);
    Runtime runtime(*f);
    if (!runtime.started) {
        state.SkipWithError("StartTransfo failed");
        return;
    }
    const size_t count = points.lat.size();
    CKRAVGeoPosTrans out;
    CKRAVGeoPos wgs;
    for (auto _ : state) {
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i) {
            if (forward) {
                CKRAVGeoPos in(points.lat[i] * krav::kDegToRad, points.lon[i] * krav::kDegToRad, 0.0);
                runtime.runtime.TransFromLGWGS84(in, out);
                sum += out.x;
            } else {
                CKRAVGeoPos in(points.first[i], points.second[i], 0.0);
                runtime.runtime.TransIntoLGWGS84(in, wgs);
                sum += wgs.x;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    PerPoint(state, count);
}

void Datum(benchmark::State& state, const Family* f, bool forward) {
    const Points& points = PointsOf(*f);
    Runtime runtime(*f);
    const DatumStep datum{dynamic_cast<const CKRAVLatLongProj*>(runtime.runtime.GetProjection())};
    if (!runtime.started || datum.datum == nullptr) {
        state.SkipWithError("no datum to time");
        return;
    }
    const size_t count = points.lat.size();
    for (auto _ : state) {
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i) {
            const double lat = points.lat[i] * krav::kDegToRad, lon = points.lon[i] * krav::kDegToRad;
            if (forward) {
                double localLat, localHeight;
                datum.Forward(lat, lon, localLat, localHeight);
                sum += localLat;
            } else {
                sum += datum.Inverse(points.localLat[i], lon, points.localHeight[i]);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    PerPoint(state, count);
}

// The system's datum shift as PROJ takes it: our rotations are held with the opposite sign of the
// position-vector numbers a TOWGS84 writes.
std::string Towgs84Of(const Family& f) {
    const Runtime runtime(f);
    const auto* projected = static_cast<const CS_ProjectedCoordinateSystem*>(runtime.system);
    const CS_WGS84ConversionInfo* p =
        projected != nullptr ? projected->GetHorizontalDatum()->GetWGS84Parameters() : nullptr;
    if (p == nullptr ||
        (p->Dx == 0 && p->Dy == 0 && p->Dz == 0 && p->Ex == 0 && p->Ey == 0 && p->Ez == 0 && p->Ppm == 0))
        return "+towgs84=0,0,0";
    char text[256];
    std::snprintf(text, sizeof text, "+towgs84=%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g", p->Dx, p->Dy, p->Dz, -p->Ex,
                  -p->Ey, -p->Ez, p->Ppm);
    return text;
}

// pipelined: PROJ B, from WGS 84 degrees through the geocentric step (with the system's own datum
// shift, as ours takes it); else PROJ A, the projection step alone on radians.
void Proj(benchmark::State& state, const Family* f, bool forward, bool pipelined) {
    const Points& points = PointsOf(*f);
    PJ* pj = nullptr;
    if (pipelined) {
        const std::string target = std::string(f->proj) + " " + Towgs84Of(*f) + " +type=crs";
        PJ* crs = proj_create_crs_to_crs(nullptr, "+proj=longlat +datum=WGS84 +type=crs", target.c_str(), nullptr);
        if (crs != nullptr) {
            pj = proj_normalize_for_visualization(nullptr, crs);
            proj_destroy(crs);
        }
    } else {
        pj = proj_create(nullptr, f->proj);
    }
    if (pj == nullptr) {
        state.SkipWithError("PROJ refused the definition");
        return;
    }
    const size_t count = points.lat.size();
    std::vector<PJ_COORD> input(count), coords(count);
    for (size_t i = 0; i < count; ++i) {
        const double factor = pipelined ? 1.0 : krav::kDegToRad;
        input[i] = forward ? proj_coord(points.lon[i] * factor, points.lat[i] * factor, 0.0, 0.0)
                           : proj_coord(points.first[i], points.second[i], 0.0, 0.0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        coords = input;
        state.ResumeTiming();
        proj_trans_array(pj, forward ? PJ_FWD : PJ_INV, count, coords.data());
        benchmark::DoNotOptimize(coords.data());
    }
    proj_destroy(pj);
    // PROJ B does the work ours does only when it lands where ours does.
    if (pipelined && forward) {
        double largest = 0.0;
        for (size_t i = 0; i < count; ++i)
            largest = std::fmax(largest, std::fmax(std::fabs(coords[i].xy.x - points.first[i]),
                                                   std::fabs(coords[i].xy.y - points.second[i])));
        if (!(largest < 0.01))
            state.SkipWithError(("PROJ B lands " + std::to_string(largest) + " m from ours").c_str());
    }
    PerPoint(state, count);
}

// Keeps each benchmark's ns_per_point (its median with repetitions) for the table of ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto counter = run.counters.find("ns_per_point");
            if (counter == run.counters.end() || run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate)
                m_median[name] = counter->second.value;
            else if (m_median.find(name) == m_median.end())
                m_single[name] = counter->second.value;
        }
    }

    double Get(const std::string& name) const {
        const auto m = m_median.find(name);
        if (m != m_median.end())
            return m->second;
        const auto s = m_single.find(name);
        return s != m_single.end() ? s->second : 0.0;
    }

private:
    std::map<std::string, double> m_median, m_single;
};

void PrintRatios(const RatioReporter& reporter) {
    std::printf("\n%-34s %8s %8s %8s %8s %8s %8s %8s\n", "family/direction", "ours ns", "datum", "PROJ A", "PROJ B",
                "ours/A", "ours/B", "datum/A");
    for (const Family& f : g_families)
        for (const char* direction : {"forward", "inverse"}) {
            const std::string base = std::string(f.label) + "/";
            const double ours = reporter.Get(base + "krav/" + direction);
            const double datum = reporter.Get(base + "datum/" + direction);
            const double a = reporter.Get(base + "proj_a/" + direction);
            const double b = reporter.Get(base + "proj_b/" + direction);
            if (ours == 0.0)
                continue;
            char ratioB[16] = "-", timeB[16] = "-";
            if (b > 0.0) {
                std::snprintf(timeB, sizeof timeB, "%.0f", b);
                std::snprintf(ratioB, sizeof ratioB, "%.2f", ours / b);
            }
            std::printf("%-34s %8.0f %8.0f %8.0f %8s %8.2f %8s %8.2f\n", (base + direction).c_str(), ours, datum, a,
                        timeB, a > 0.0 ? ours / a : 0.0, ratioB, a > 0.0 ? datum / a : 0.0);
        }
}

} // namespace

int main(int argc, char** argv) {
    // --points=N: about N points per family (a square lattice), before Google Benchmark's own flags.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--points=", 9) == 0) {
            const double n = std::atof(argv[i] + 9);
            g_side = n >= 1.0 ? static_cast<int>(std::lround(std::sqrt(n))) : 1;
            if (g_side < 1)
                g_side = 1;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (!ReadCorpus()) {
        std::fprintf(stderr, "the EPSG corpus lacks a system of the benchmark\n");
        return 1;
    }
    for (const Family& f : g_families) {
        const std::string name = f.label;
        for (const bool forward : {true, false}) {
            const std::string direction = forward ? "forward" : "inverse";
            benchmark::RegisterBenchmark((name + "/krav/" + direction).c_str(), Krav, &f, forward)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/datum/" + direction).c_str(), Datum, &f, forward)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/proj_a/" + direction).c_str(), Proj, &f, forward, false)
                ->Unit(benchmark::kMillisecond);
            if (!f.wgs84Ellipsoid)
                benchmark::RegisterBenchmark((name + "/proj_b/" + direction).c_str(), Proj, &f, forward, true)
                    ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
