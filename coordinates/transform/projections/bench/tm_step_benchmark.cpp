// The transverse Mercator projection step alone, local geodetic to grid and back, on 1,000,000
// points of UTM zone 32 (WGS 84, 45 to 55 N, 6 to 12 E): the Krüger series of CTTransverseMercator
// beside the classical series in powers of the longitude difference that the class used before
// (kept here, with its own convergence and scale, as the yardstick the series must not fall behind).
// The counter ns_per_point is the time of one point.
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/transverse_mercator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Two timed loops feed the same million points through two implementations of one projection. Each
// run starts its own runtime from the WKT string, takes the projection out of it, and reads a
// point table that the first run to get that far fills for the rest. The classical side copies its
// constants from that started projection, so both sides compute with identical parameters. Setup
// happens before the timing loop and stays out of the measurement; each pass folds its results
// into a sum so that the work is not optimised away.
constexpr int kPoints = 1000000;

const wchar_t* const kUtm32 =
    L"PROJCS[\"UTM 32N\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",9],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

// The classical series (Snyder's, to the sixth power of the longitude difference), with the meridian
// arc to e^6: the projection step as it was before the Krüger series.
class ClassicalSeries {
public:
    // Takes a snapshot of the projection's constants, so tm must already be initialised, and later
    // changes to it are not seen here.
    explicit ClassicalSeries(const CTTransverseMercator& tm)
        : m_a(tm.m_a), m_e2(tm.m_e2), m_ep2(tm.m_ep2), m_k0(tm.m_scaleFactor), m_lambda0(tm.m_centralMeridian),
          m_x0(tm.m_falseEasting), m_y0(tm.m_falseNorthing) {
        // The footpoint series of Inverse runs in powers of this ratio, about 0.00168 for WGS 84.
        // Its powers are stored once so that they add nothing to the time of a point.
        const double e1 = (1.0 - std::sqrt(1.0 - m_e2)) / (1.0 + std::sqrt(1.0 - m_e2));
        m_e1 = e1;
        m_e1_2 = e1 * e1;
        m_e1_3 = m_e1_2 * e1;
        m_e1_4 = m_e1_2 * m_e1_2;
        // Arc reads m_a and m_e2, which the initialiser list has already set. A latitude of origin
        // of 0, as in kUtm32, gives an arc of 0.
        m_M0 = Arc(tm.m_latitudeOfOrigin, std::sin(tm.m_latitudeOfOrigin), std::cos(tm.m_latitudeOfOrigin));
    }

    // Angles are in radians, gamma included, and east and north in metres. The longitude
    // difference is not wrapped, so lambda must be on the same turn as the central meridian.
    void Forward(double phi, double lambda, double& east, double& north, double& gamma, double& k) const {
        const double S = std::sin(phi), C = std::cos(phi);
        const double M = Arc(phi, S, C);
        const double tanPhi = S / C;
        const double T = tanPhi * tanPhi;
        const double eta2 = m_ep2 * C * C;
        const double eta4 = eta2 * eta2;
        const double l = lambda - m_lambda0;
        // The series variable is the longitude difference shrunk by cos(phi). At 45 N and 3
        // degrees from the meridian it is 0.05236 * 0.7071 = 0.0370, so its sixth power is only
        // about 2.6e-9.
        const double A = l * C;
        const double A2 = A * A, A3 = A2 * A, A4 = A2 * A2, A5 = A4 * A, A6 = A4 * A2;
        const double N = m_a / std::sqrt(1.0 - m_e2 * S * S);
        east = m_x0 + m_k0 * N *
                          (A + (1.0 - T + eta2) * A3 / 6.0 +
                           (5.0 - 18.0 * T + T * T + 72.0 * eta2 - 58.0 * m_ep2) * A5 / 120.0);
        north = m_y0 + m_k0 * (M - m_M0 +
                               N * tanPhi *
                                   (A2 / 2.0 + (5.0 - T + 9.0 * eta2 + 4.0 * eta4) * A4 / 24.0 +
                                    (61.0 - 58.0 * T + T * T + 600.0 * eta2 - 330.0 * m_ep2) * A6 / 720.0));
        // On the central meridian A is 0 and this leaves m_k0 itself, 0.9996 for the zone used
        // here.
        k = m_k0 * (1.0 + (1.0 + eta2) * A2 / 2.0 + (5.0 - 4.0 * T + 42.0 * eta2 + 13.0 * eta4 - 28.0 * m_ep2) * A4 / 24.0 +
                    (61.0 - 148.0 * T + 16.0 * T * T) * A6 / 720.0);
        // Odd in l: zero on the central meridian and, in the northern hemisphere, positive to the
        // east of it.
        gamma = l * S * (1.0 + A2 * ((1.0 + 3.0 * eta2 + 2.0 * eta4) / 3.0 + (2.0 * C * C - S * S) * l * l / 15.0));
    }

    // Works in two stages: the northing alone gives a latitude on the central meridian, then
    // series in the easting move the point away from it.
    void Inverse(double east, double north, double& phi, double& lambda, double& gamma, double& k) const {
        const double xp = east - m_x0, yp = north - m_y0;
        const double e2 = m_e2, e4 = e2 * e2, e6 = e4 * e2;
        // The divisor is a times the factor Arc puts on phi, so an arc length becomes the angle
        // whose sine series then yields the latitude. m_M0 is added back because northings count
        // from the latitude of origin.
        const double mu = (yp / m_k0 + m_M0) / (m_a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
        const double s2 = std::sin(2.0 * mu), c2 = std::cos(2.0 * mu);
        // The sines of 4, 6 and 8 mu come from the double-angle and addition formulas, so the
        // whole series costs one sine and one cosine call.
        const double s4 = 2.0 * s2 * c2, c4 = 1.0 - 2.0 * s2 * s2;
        const double s6 = s4 * c2 + c4 * s2, s8 = 2.0 * s4 * c4;
        // The footpoint latitude: the point of the central meridian with the same arc length.
        // Every coefficient below is evaluated here, not at the final latitude.
        const double phi1 = mu + (3.0 * m_e1 / 2.0 - 27.0 * m_e1_3 / 32.0) * s2 +
                            (21.0 * m_e1_2 / 16.0 - 55.0 * m_e1_4 / 32.0) * s4 + (151.0 * m_e1_3 / 96.0) * s6 +
                            (1097.0 * m_e1_4 / 512.0) * s8;
        const double cos1 = std::cos(phi1), sin1 = std::sin(phi1), tan1 = sin1 / cos1;
        const double C1 = m_ep2 * cos1 * cos1, T1 = tan1 * tan1;
        const double w2 = 1.0 - e2 * sin1 * sin1;
        const double N1 = m_a / std::sqrt(w2);
        // The radius of curvature along the meridian, a (1 - e2) / w^3, while N1 is the one across
        // it. The latitude correction needs their ratio.
        const double R1 = m_a * (1.0 - e2) / (w2 * std::sqrt(w2));
        // With an easting equal to the false easting D is 0, and the result is exactly phi1 and
        // m_lambda0.
        const double D = xp / (N1 * m_k0);
        const double D2 = D * D, D3 = D2 * D, D4 = D2 * D2, D5 = D4 * D, D6 = D4 * D2;
        phi = phi1 - (N1 * tan1 / R1) *
                         (D2 / 2.0 - (5.0 + 3.0 * T1 + 10.0 * C1 - 4.0 * C1 * C1 - 9.0 * m_ep2) * D4 / 24.0 +
                          (61.0 + 90.0 * T1 + 298.0 * C1 + 45.0 * T1 * T1 - 252.0 * m_ep2 - 3.0 * C1 * C1) * D6 / 720.0);
        lambda = m_lambda0 + (D - (1.0 + 2.0 * T1 + C1) * D3 / 6.0 +
                              (5.0 - 2.0 * C1 + 28.0 * T1 - 3.0 * C1 * C1 + 8.0 * m_ep2 + 24.0 * T1 * T1) * D5 / 120.0) /
                                 cos1;
        // Sine and cosine are taken again because what follows belongs to the resulting latitude,
        // not to the footpoint.
        const double C = std::cos(phi), S = std::sin(phi);
        const double N = m_a / std::sqrt(1.0 - e2 * S * S);
        k = m_k0 * (1.0 + (1.0 + m_ep2 * m_ep2 * C * C) * xp * xp / (2.0 * m_k0 * m_k0 * N * N));
        const double l = lambda - m_lambda0;
        const double A2 = l * l * C * C, eta2 = m_ep2 * C * C, eta4 = eta2 * eta2;
        gamma = l * S * (1.0 + A2 * ((1.0 + 3.0 * eta2 + 2.0 * eta4) / 3.0 + (2.0 * C * C - S * S) * l * l / 15.0));
    }

private:
    // Meridian distance from the equator to phi, in metres. s and c must be the sine and cosine of
    // that same phi; callers pass them in to save computing them twice.
    double Arc(double phi, double s, double c) const {
        const double e2 = m_e2, e4 = e2 * e2, e6 = e4 * e2;
        // sin(6 phi) comes from the triple-angle identity 3 sin(x) - 4 sin(x)^3 with x = 2 phi.
        const double s2 = 2.0 * s * c, c2 = c * c - s * s, s4 = 2.0 * s2 * c2, s6 = s2 * (3.0 - 4.0 * s2 * s2);
        return m_a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
                      (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * s2 +
                      (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * s4 - (35.0 * e6 / 3072.0) * s6);
    }

    double m_a, m_e2, m_ep2, m_k0, m_lambda0, m_x0, m_y0;
    double m_e1 = 0, m_e1_2 = 0, m_e1_3 = 0, m_e1_4 = 0, m_M0 = 0;
};

// Parallel arrays: index i is the same point in all four.
struct Points {
    std::vector<double> lat, lon, east, north; // radians; metres
};

// Check started before calling Tm(): its cast is unchecked and relies on the runtime holding the
// projection of kUtm32. The reference is good only while this object lives.
struct Started {
    Started() { started = runtime.StartTransfo(factory.CreateFromWKT(kUtm32)) == 1; }
    CTTransverseMercator& Tm() { return *static_cast<CTTransverseMercator*>(runtime.GetProjection()); }
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem runtime;
    bool started = false;
};

// The table is built on the first call only, and later calls ignore tm. Its grid positions come
// from the class's own Forward, so both inverses are timed on identical input.
const Points& TestPoints(CTTransverseMercator& tm) {
    static Points points = [&] {
        Points p;
        for (int i = 0; i < kPoints; ++i) {
            // The quotient is the row and the remainder the column of a 1000 by 1000 lattice.
            // Point 1999 is row 1, column 999: 45.01 N, 12 E. Another kPoints would change the
            // latitudes covered.
            p.lat.push_back((45.0 + 10.0 * (i / 1000) / 999.0) * krav::kDegToRad);
            p.lon.push_back((6.0 + 6.0 * (i % 1000) / 999.0) * krav::kDegToRad);
            CKRAVGeoPos grid;
            tm.Forward(CKRAVGeoPos(p.lat.back(), p.lon.back(), 0.0), grid);
            p.east.push_back(grid.x);
            p.north.push_back(grid.y);
        }
        return p;
    }();
    return points;
}

void PerPoint(benchmark::State& state) {
    // The rate is kPoints * 1e-9 times the iterations per second, and kInvert turns it over. A
    // pass of 50 ms gives 0.001 / 0.05 = 0.02, shown as 50 ns.
    state.counters["ns_per_point"] =
        benchmark::Counter(kPoints * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The class's own step: Forward and Inverse with convergence and scale stored, as the runtime calls them.
void Krueger(benchmark::State& state, bool forward) {
    Started s;
    if (!s.started) {
        state.SkipWithError("StartTransfo failed");
        return;
    }
    CTTransverseMercator& tm = s.Tm();
    const Points& p = TestPoints(tm);
    for (auto _ : state) {
        double sum = 0.0;
        CKRAVGeoPos out;
        for (size_t i = 0; i < kPoints; ++i) {
            if (forward)
                tm.Forward(CKRAVGeoPos(p.lat[i], p.lon[i], 0.0), out);
            else
                tm.Inverse(CKRAVGeoPos(p.east[i], p.north[i], 0.0), out);
            // m_scale is overwritten by each call, so it has to be read before the next point.
            sum += out.x + tm.m_scale;
        }
        benchmark::DoNotOptimize(sum);
    }
    PerPoint(state);
}

void Classical(benchmark::State& state, bool forward) {
    Started s;
    if (!s.started) {
        state.SkipWithError("StartTransfo failed");
        return;
    }
    // Built only after the started check, since it reads the projection's constants.
    const ClassicalSeries series(s.Tm());
    const Points& p = TestPoints(s.Tm());
    for (auto _ : state) {
        double sum = 0.0;
        // a and b take east and north or latitude and longitude, depending on the direction.
        double a, b, gamma, k;
        for (size_t i = 0; i < kPoints; ++i) {
            if (forward)
                series.Forward(p.lat[i], p.lon[i], a, b, gamma, k);
            else
                series.Inverse(p.east[i], p.north[i], a, b, gamma, k);
            // One coordinate and the scale, the same pair that Krueger sums, so the bookkeeping
            // costs both sides alike.
            sum += a + k;
        }
        benchmark::DoNotOptimize(sum);
    }
    PerPoint(state);
}

} // namespace

int main(int argc, char** argv) {
    // Interleaved, so a busy machine slows both sides alike.
    benchmark::RegisterBenchmark("tm_step/krueger/forward", Krueger, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tm_step/classical/forward", Classical, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tm_step/krueger/inverse", Krueger, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tm_step/classical/inverse", Classical, false)->Unit(benchmark::kMillisecond);
    // Runs after the registrations and reads the command line options, such as a filter, that
    // RunSpecifiedBenchmarks obeys. A benchmark skipped with an error still leaves the exit code
    // at 0.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
