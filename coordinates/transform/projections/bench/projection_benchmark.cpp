// One system of each projection family, WGS 84 to grid (TransFromLGWGS84) and back
// (TransIntoLGWGS84), against PROJ's proj_trans_generic from WGS 84 to the same definition on the
// same 10,000 points. Both sides do the whole conversion, datum step included (zero shift, the
// system's own ellipsoid). The counter ns_per_point is the time of one point; Release builds give
// the figures.
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/tests/projection_systems.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <string>
#include <vector>

namespace {

constexpr int kSide = 100;
constexpr int kPoints = kSide * kSide;

struct Family {
    const char* label;
    const char* key;  // system of projection_systems.cpp
    const char* proj; // the same projection for PROJ; null when PROJ has none
    double lon0, lon1, lat0, lat1;
};

const Family kFamilies[] = {
    {"lambert_2sp", "lcc2sp_texas",
     "+proj=lcc +lat_0=27.8333333333333 +lon_0=-99 +lat_1=28.3833333333333 +lat_2=30.2833333333333 "
     "+x_0=609601.219202438 +y_0=0 +ellps=clrk66",
     -101, -95, 27.5, 30.5},
    {"lambert_belgium", "belgian72",
     "+proj=lcc +lat_0=90 +lon_0=4.367486673082 +lat_1=49.8333333333333 +lat_2=51.1666666666667 "
     "+x_0=150000.01256 +y_0=5400088.4378 +ellps=intl",
     2.5, 6.5, 49.5, 51.5},
    {"hotine_a", "hotine_a_michigan",
     "+proj=omerc +no_uoff +lat_0=45.3091666666667 +lonc=-86 +alpha=337.25556 +gamma=337.25556 +k=0.9996 "
     "+x_0=2546731.496 +y_0=-4354009.816 +ellps=GRS80",
     -90, -82.5, 41.8, 47.4},
    {"hotine_b", "hotine_b_borneo",
     "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.3158204722222 +gamma=53.1301023611111 +k=0.99984 "
     "+x_0=590476.87 +y_0=442857.65 +ellps=evrstSS",
     110, 118, 1, 6.5},
    {"oblique_mercator_83", "om83_alaska1",
     "+proj=omerc +no_uoff +lat_0=57 +lonc=-133.666666666667 +alpha=323.130102361111 +gamma=323.130102361111 "
     "+k=0.9999 +x_0=5000000 +y_0=-5000000 +ellps=GRS80",
     -141, -130, 54.5, 60},
    {"double_stereographic", "sterea_rd",
     "+proj=sterea +lat_0=52.1561605555556 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 +y_0=463000 "
     "+ellps=bessel",
     3.4, 7.2, 50.7, 53.6},
    {"stereographic_polar", "stere_ups_north",
     "+proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84", -180, 180, 60, 89},
    {"cassini_soldner", "cassini_trinidad",
     "+proj=cass +lat_0=10.4416666666667 +lon_0=-61.3333333333333 +x_0=86501.46392052 +y_0=65379.0134283 "
     "+a=6378293.64520876 +b=6356617.98767984",
     -62, -60.5, 10, 11},
    {"krovak", "krovak_sjtsk",
     "+proj=krovak +axis=swu +lat_0=49.5 +lon_0=24.8333333333333 +alpha=30.2881397527778 +k=0.9999 +x_0=0 "
     "+y_0=0 +ellps=bessel",
     12, 22.5, 47.8, 51},
    {"eov", "eov_hd72",
     "+proj=somerc +lat_0=47.1443937222222 +lon_0=19.0485717777778 +k_0=0.99993 +x_0=650000 +y_0=200000 "
     "+ellps=GRS67",
     16.2, 22.8, 45.8, 48.5},
    {"nad27_transverse_mercator", "tm27_arizona_east",
     "+proj=tmerc +lat_0=31 +lon_0=-110.166666666667 +k=0.9999 +x_0=152400.30480061 +y_0=0 +ellps=clrk66", -110.85,
     -109.48, 31, 37},
    {"nad27_lambert_table", "lcc27_alaska10",
     "+proj=lcc +lat_1=53.8333333333333 +lat_2=51.8333333333333 +lat_0=51 +lon_0=-176 +x_0=914401.828803658 "
     "+y_0=0 +ellps=clrk66",
     -180, -168, 51, 54},
};

struct Points {
    std::vector<double> lon, lat, first, second;
};

// A runtime started on one of the test systems, with the factory that built the system.
struct Runtime {
    explicit Runtime(const char* key) {
        const std::wstring wkt = projection_test::SystemWkt(key);
        started = system.StartTransfo(factory.CreateFromWKT(wkt.c_str())) == 1;
    }

    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem system;
    bool started = false;
};

Points MakePoints(const Family& f) {
    Points p;
    for (int i = 0; i < kPoints; ++i) {
        p.lat.push_back(f.lat0 + (f.lat1 - f.lat0) * (i / kSide) / (kSide - 1.0));
        p.lon.push_back(f.lon0 + (f.lon1 - f.lon0) * (i % kSide) / (kSide - 1.0));
    }
    Runtime runtime(f.key);
    for (int i = 0; i < kPoints; ++i) {
        CKRAVGeoPos in(p.lat[static_cast<size_t>(i)] * krav::kDegToRad, p.lon[static_cast<size_t>(i)] * krav::kDegToRad,
                       0.0);
        CKRAVGeoPosTrans out;
        runtime.system.TransFromLGWGS84(in, out);
        p.first.push_back(out.x);
        p.second.push_back(out.y);
    }
    return p;
}

void PerPoint(benchmark::State& state) {
    state.counters["ns_per_point"] =
        benchmark::Counter(kPoints * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Krav(benchmark::State& state, const Family* f, bool forward) {
    const Points points = MakePoints(*f);
    Runtime runtime(f->key);
    if (!runtime.started) {
        state.SkipWithError("StartTransfo failed");
        return;
    }
    CKRAVGeoPosTrans out;
    CKRAVGeoPos wgs;
    for (auto _ : state) {
        double sum = 0.0;
        for (size_t i = 0; i < kPoints; ++i) {
            if (forward) {
                CKRAVGeoPos in(points.lat[i] * krav::kDegToRad, points.lon[i] * krav::kDegToRad, 0.0);
                runtime.system.TransFromLGWGS84(in, out);
                sum += out.x;
            } else {
                CKRAVGeoPos in(points.first[i], points.second[i], 0.0);
                runtime.system.TransIntoLGWGS84(in, wgs);
                sum += wgs.x;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    PerPoint(state);
}

void Proj(benchmark::State& state, const Family* f, bool forward) {
    const Points points = MakePoints(*f);
    const std::string target = std::string(f->proj) + " +towgs84=0,0,0 +type=crs";
    PJ* pj = proj_create_crs_to_crs(nullptr, "+proj=longlat +datum=WGS84 +type=crs", target.c_str(), nullptr);
    if (pj == nullptr) {
        state.SkipWithError("proj_create_crs_to_crs failed");
        return;
    }
    PJ* normalised = proj_normalize_for_visualization(nullptr, pj);
    proj_destroy(pj);
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        x = forward ? points.lon : points.first;
        y = forward ? points.lat : points.second;
        proj_trans_generic(normalised, forward ? PJ_FWD : PJ_INV, x.data(), sizeof(double), kPoints, y.data(),
                           sizeof(double), kPoints, nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    proj_destroy(normalised);
    PerPoint(state);
}

} // namespace

int main(int argc, char** argv) {
    for (const Family& f : kFamilies) {
        const std::string name = f.label;
        benchmark::RegisterBenchmark((name + "/krav/forward").c_str(), Krav, &f, true);
        benchmark::RegisterBenchmark((name + "/proj/forward").c_str(), Proj, &f, true);
        benchmark::RegisterBenchmark((name + "/krav/inverse").c_str(), Krav, &f, false);
        benchmark::RegisterBenchmark((name + "/proj/inverse").c_str(), Proj, &f, false);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
