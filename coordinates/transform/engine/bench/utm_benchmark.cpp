// One million UTM zone 32 conversions, forward (TransFromLGWGS84) and inverse (TransIntoLGWGS84),
// against PROJ's proj_trans_generic on the same points with the same definition. The counter
// ns_per_point is the time of one point in nanoseconds (Google Benchmark prints an inverted rate
// with an "s" after it).
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/krav_math.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <vector>

namespace {

constexpr int kPoints = 1000000;

const wchar_t* const kUtm32 =
    L"PROJCS[\"UTM 32N\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",9],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";
// PROJ reads this definition as longitude first, in degrees, so the x array passed to
// proj_trans_generic holds lon or east and the y array lat or north.
const char* const kProjSource = "+proj=longlat +datum=WGS84 +type=crs";
const char* const kProjTarget = "+proj=utm +zone=32 +datum=WGS84 +type=crs";

struct Points {
    std::vector<double> lon, lat, east, north; // degrees; metres
};

// A 1000 x 1000 lattice over 45 to 55 N and 6 to 12 E, with its grid coordinates.
const Points& TestPoints() {
    // Built on the first call and shared by the benchmarks. Krav and Proj both call this before
    // their loops, so neither the lattice nor its projection is timed.
    static Points points = [] {
        Points p;
        for (int i = 0; i < kPoints; ++i) {
            // The integer division gives the row and the remainder the column. Dividing by 999
            // puts both ends on the edges: i = 999999 gives 55 N, 12 E.
            p.lat.push_back(45.0 + 10.0 * (i / 1000) / 999.0);
            p.lon.push_back(6.0 + 6.0 * (i % 1000) / 999.0);
        }
        // proj_trans_generic overwrites its arrays, so the grid coordinates start as copies of the
        // degrees.
        p.east = p.lon;
        p.north = p.lat;
        PJ* pj = proj_create_crs_to_crs(nullptr, kProjSource, kProjTarget, nullptr);
        proj_trans_generic(pj, PJ_FWD, p.east.data(), sizeof(double), kPoints, p.north.data(), sizeof(double), kPoints,
                           nullptr, 0, 0, nullptr, 0, 0);
        proj_destroy(pj);
        return p;
    }();
    return points;
}

void PerPoint(benchmark::State& state) {
    // An inverted rate is the time of one iteration divided by this value. At 50 ms per iteration
    // it is 0.05 / 0.001 = 50, the nanoseconds per point.
    state.counters["ns_per_point"] =
        benchmark::Counter(kPoints * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Krav(benchmark::State& state, bool forward) {
    const Points& points = TestPoints();
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem runtime;
    // The runtime keeps pointers into the system and reads its units at each conversion, so the
    // system must stay alive until the loop ends.
    if (runtime.StartTransfo(factory.CreateFromWKT(kUtm32)) != 1) {
        state.SkipWithError("StartTransfo failed");
        return;
    }
    CKRAVGeoPosTrans out;
    CKRAVGeoPos wgs;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kPoints; ++i) {
            if (forward) {
                // On the WGS 84 side x is the latitude and y the longitude, both in radians.
                CKRAVGeoPos in(points.lat[i] * krav::kDegToRad, points.lon[i] * krav::kDegToRad, 0.0);
                runtime.TransFromLGWGS84(in, out);
                sum += out.x;
            } else {
                // A fresh position is needed for each point, because TransIntoLGWGS84 rescales its
                // argument in place.
                CKRAVGeoPos in(points.east[i], points.north[i], 0.0);
                runtime.TransIntoLGWGS84(in, wgs);
                sum += wgs.x;
            }
        }
        // The sum makes every result count, so the optimiser cannot drop the conversions.
        benchmark::DoNotOptimize(sum);
    }
    PerPoint(state);
}

void Proj(benchmark::State& state, bool forward) {
    const Points& points = TestPoints();
    PJ* pj = proj_create_crs_to_crs(nullptr, kProjSource, kProjTarget, nullptr);
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        // PROJ converts in place, so the input is restored before each run; otherwise the second
        // iteration would convert the output of the first. The vectors already have this size, so
        // no memory is allocated here.
        x = forward ? points.lon : points.east;
        y = forward ? points.lat : points.north;
        proj_trans_generic(pj, forward ? PJ_FWD : PJ_INV, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                           kPoints, nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    proj_destroy(pj);
    PerPoint(state);
}

void BM_KravForward(benchmark::State& state) {
    Krav(state, true);
}
void BM_KravInverse(benchmark::State& state) {
    Krav(state, false);
}
void BM_ProjForward(benchmark::State& state) {
    Proj(state, true);
}
void BM_ProjInverse(benchmark::State& state) {
    Proj(state, false);
}

BENCHMARK(BM_KravForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KravInverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjInverse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
