// Grid shifts forward and inverse against PROJ's hgridshift on the same 5,000 seeded points inside
// each grid: the NTv2 file BETA2007 (through NTv2DatumShift, radians) and the NADCON conus pair
// (through CTNadconTrans, degrees; PROJ reads the pair's values as a one-grid NTv2 file written
// here). The grids come from the grid tests' data. Geoid heights against PROJ's vgridshift on the
// same nodes: proj-data's EGM96 at 15' (egm96_15.gtx) for PROJ, written here as a world ".geo" grid
// (bilinear) for CKRAVGeoidGrid, at points scattered over a country and along a receiver's track.
// The counter ns_per_point is the time of one point; Release builds give the figures.
#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/geoid_grid.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/grids/grid_reader.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "coordinates/transform/grids/nadcon_trans.h"
#include "coordinates/transform/grids/ntv2_datum_shift.h"
#include "platform/files/device_root.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The timed loops convert this many points in one iteration, and PerPoint divides by the same
// constant, so a loop over another number would give a wrong ns_per_point.
constexpr int kPoints = 5000;
constexpr double kDegree = 3.14159265358979323846 / 180.0;
const std::string kData = VELTRA_SOURCE_ROOT "/coordinates/transform/grids/tests/data/";

// A file that cannot be opened gives an empty string, not an error; Egm96AsGeo turns that into "no
// grid" by its size check.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The folders are made first because an ofstream does not create them. The stream is a temporary
// that closes at the end of its statement, so the file is complete before the next call reads it.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian records of an NTv2 file.
struct Ntv2Writer {
    // Grows only at its end, so the order of the calls is the layout of the file.
    std::string bytes;
    // A key fills exactly 8 bytes: "GS_TYPE" gets one blank, and a longer key would be cut.
    void Key(const char* key) {
        std::string field(key);
        field.resize(8, ' ');
        bytes += field;
    }
    // Four zero bytes follow the value, so that key, value and filling make a 16-byte record. The
    // value is copied as the host stores it, which is little-endian only on a little-endian host.
    void Int(const char* key, std::int32_t v) {
        Key(key);
        bytes.append(reinterpret_cast<const char*>(&v), 4).append(4, '\0');
    }
    // An empty text, as for "CREATED", becomes eight blanks and still gives a full record.
    void Text(const char* key, const char* text) {
        Key(key);
        std::string field(text);
        field.resize(8, ' ');
        bytes += field;
    }
    void Double(const char* key, double v) {
        Key(key);
        bytes.append(reinterpret_cast<const char*>(&v), 8);
    }
    // Node values carry no key; four of them make one 16-byte record.
    void Float(float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
};

// The conus pair's values as a one-grid NTv2 file (rows south to north, columns east to west).
std::string ConusAsNtv2() {
    const std::string las = ReadFile(kData + "conus.las"), los = ReadFile(kData + "conus.los");
    // The numbers of the header start after its first 64 bytes. Only the header of the latitude
    // file is read, and its size, origin and steps serve for both files, which must therefore
    // cover the same nodes.
    const auto* h = reinterpret_cast<const unsigned char*>(las.data()) + 64;
    const int columns = krav::LittleInt32(h), rows = krav::LittleInt32(h + 4);
    const double west = krav::LittleFloat(h + 12), dlon = krav::LittleFloat(h + 16);
    const double south = krav::LittleFloat(h + 20), dlat = krav::LittleFloat(h + 24);
    Ntv2Writer w;
    // The overview header has eleven records, from NUM_OREC to MINOR_T, and the sub-grid header
    // eleven, from SUB_NAME to GS_COUNT. Adding or dropping one means changing the count here.
    w.Int("NUM_OREC", 11);
    w.Int("NUM_SREC", 11);
    w.Int("NUM_FILE", 1);
    w.Text("GS_TYPE", "SECONDS");
    w.Text("VERSION", "NTv2.0");
    w.Text("SYSTEM_F", "NAD27");
    w.Text("SYSTEM_T", "NAD83");
    w.Double("MAJOR_F", 6378206.4);
    w.Double("MINOR_F", 6356583.8);
    w.Double("MAJOR_T", 6378137.0);
    w.Double("MINOR_T", 6356752.314140356);
    w.Text("SUB_NAME", "CONUS");
    w.Text("PARENT", "NONE");
    w.Text("CREATED", "");
    w.Text("UPDATED", "");
    // The limits and steps are in arc-seconds, as GS_TYPE declares: 20 degrees is written as
    // 72000.
    w.Double("S_LAT", south * 3600.0);
    w.Double("N_LAT", (south + (rows - 1) * dlat) * 3600.0);
    // NTv2 counts longitude positive to the west, hence the changed signs: a western edge at -130
    // degrees becomes 468000, and W_LONG is greater than E_LONG.
    w.Double("E_LONG", -(west + (columns - 1) * dlon) * 3600.0);
    w.Double("W_LONG", -west * 3600.0);
    w.Double("LAT_INC", dlat * 3600.0);
    w.Double("LONG_INC", dlon * 3600.0);
    w.Int("GS_COUNT", rows * columns);
    auto value = [&](const std::string& file, int row, int column) {
        // Each record of the file holds one leading 4-byte word and then the values of a row, and
        // the header takes up the first record; hence row + 1, columns + 1 and the 1 before the
        // column. With 273 columns a record is 1096 bytes long and the first value lies at byte
        // 1100.
        const size_t at = (static_cast<size_t>(row + 1) * (columns + 1) + 1 + column) * 4;
        return krav::LittleFloat(reinterpret_cast<const unsigned char*>(file.data()) + at);
    };
    for (int i = 0; i < rows; ++i)
        for (int j = columns - 1; j >= 0; --j) {
            // Latitude shift first, then longitude shift, both copied without a change of unit or
            // sign.
            w.Float(value(las, i, j));
            w.Float(value(los, i, j));
            // The last two values of a node are its accuracies, which the shift does not need.
            w.Float(0.0f);
            w.Float(0.0f);
        }
    w.Text("END", "");
    w.bytes.append(8, '\0');
    return w.bytes;
}

// A device root in a temporary folder holding the grids: BETA2007 in the NTv2 data folder, the
// conus pair in "\nad", and for PROJ a copy of BETA2007 and the conus values as NTv2.
struct Grids {
    std::filesystem::path root;
    std::string beta, conusNtv2;
    std::unique_ptr<NTv2DatumShift> ntv2;
    std::unique_ptr<CTNadconTrans> nadcon;
    // Set only by the last step of the constructor, so an early return leaves it false. Krav, Proj
    // and main test it before they use a grid.
    bool ready = false;

    Grids() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/krav-grid-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        root = pattern;
        // The device root has to stand before the steps below, which turn device paths such as the
        // NTv2 data folder into host paths.
        files::SetDeviceRoot(root.string());
        KRAVStartLibrary(root.string().c_str(), L"\\Program Files\\Veltra Field\\Rudizodiv.exe");
        std::string ntv2Folder;
        krav::DeviceToHost(krav::NTv2DataFolder(), ntv2Folder);
        WriteFile(ntv2Folder + "/BETA2007.gsb", ReadFile(kData + "BETA2007.gsb"));
        // PROJ takes a path without blanks.
        beta = (root / "BETA2007.gsb").string();
        WriteFile(beta, ReadFile(kData + "BETA2007.gsb"));
        // "nad" under the root is the device folder "\nad" that update is given below.
        for (const char* extension : {".las", ".los"})
            WriteFile(root / "nad" / (std::string("conus") + extension), ReadFile(kData + "conus" + extension));
        conusNtv2 = (root / "conus_ntv2.gsb").string();
        WriteFile(conusNtv2, ConusAsNtv2());
        ntv2 = std::make_unique<NTv2DatumShift>(L"BETA2007.gsb");
        nadcon = std::make_unique<CTNadconTrans>(CTNadconTrans::NADCON);
        // The pair is loaded only if the NTv2 grid initialised; update counts as successful when
        // it returns the very object it was called on.
        ready = ntv2->Initialize() == 1 && nadcon->update(0, "\\nad") == nadcon.get();
    }
    // The error_code form keeps a failed removal from throwing out of a destructor.
    ~Grids() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// Built on the first call, which main makes before it runs the benchmarks, so the set-up falls
// outside the timings. As a static it is destroyed at exit, which removes the temporary folder
// also when main returns 1.
Grids& TheGrids() {
    static Grids grids;
    return grids;
}

// Seeded points (degrees) inside a grid's extent, with their forward shift for the inverse runs.
struct Points {
    std::vector<double> lon, lat, shiftedLon, shiftedLat;
};

// The fixed seed gives the same points to both libraries in a run. The forward shift goes through
// the grid objects, so the grids must be ready before the first call.
Points MakePoints(double lon0, double lon1, double lat0, double lat1, bool ntv2) {
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> lon(lon0, lon1), lat(lat0, lat1);
    Points p;
    Grids& grids = TheGrids();
    for (int i = 0; i < kPoints; ++i) {
        const double x = lon(random), y = lat(random);
        double sx = x, sy = y, h;
        if (ntv2) {
            // This entry point takes and returns radians, longitude first; the result is brought
            // back to degrees so that Points holds one unit throughout.
            grids.ntv2->LocalToTrf(x * kDegree, y * kDegree, 0.0, sx, sy, h);
            sx /= kDegree;
            sy /= kDegree;
        } else {
            // Latitude comes first here, in the arguments and in the results, hence the swapped
            // order of x, y and sx, sy.
            grids.nadcon->TransForward(y, x, sy, sx, nullptr, nullptr);
        }
        p.lon.push_back(x);
        p.lat.push_back(y);
        p.shiftedLon.push_back(sx);
        p.shiftedLat.push_back(sy);
    }
    return p;
}

// Made once and kept, so the forward and inverse runs of both libraries share one set of points.
const Points& BetaPoints() {
    static const Points points = MakePoints(5.6, 15.5, 47.1, 55.2, true);
    return points;
}

const Points& ConusPoints() {
    static const Points points = MakePoints(-130.0, -64.0, 20.0, 50.0, false);
    return points;
}

// The counter's rate is points times 1e-9 per second, summed over the iterations, and the
// inversion turns it into nanoseconds per point. An iteration of 100 microseconds gives 5000e-9 /
// 1e-4 = 0.05, inverted 20 ns.
void PerPoint(benchmark::State& state) {
    state.counters["ns_per_point"] =
        benchmark::Counter(kPoints * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One grid's shift of (longitude, latitude) in degrees into (x, y), as the library's entry point takes it.
using Shift = void (*)(Grids&, bool forward, double lon, double lat, double& x, double& y);

// The results stay in radians, unlike those of NadconShift; the caller only sums them, so the unit
// does not matter there.
void Ntv2Shift(Grids& grids, bool forward, double lon, double lat, double& x, double& y) {
    double h;
    if (forward)
        grids.ntv2->LocalToTrf(lon * kDegree, lat * kDegree, 0.0, x, y, h);
    else
        grids.ntv2->TrfToLocal(lon * kDegree, lat * kDegree, 0.0, x, y, h);
}

void NadconShift(Grids& grids, bool forward, double lon, double lat, double& x, double& y) {
    if (forward)
        grids.nadcon->TransForward(lat, lon, y, x, nullptr, nullptr);
    else
        grids.nadcon->TransBackward(lat, lon, y, x, nullptr, nullptr);
}

// The inverse run starts from the forward-shifted points, so it leads back to the original ones.
// Points are passed one at a time through a function pointer, and for NTv2 the conversion from
// degrees is part of the measured time.
void Krav(benchmark::State& state, bool nadcon, bool forward) {
    Grids& grids = TheGrids();
    if (!grids.ready) {
        state.SkipWithError("grids not set up");
        return;
    }
    const Points& p = nadcon ? ConusPoints() : BetaPoints();
    const Shift shift = nadcon ? NadconShift : Ntv2Shift;
    const std::vector<double>& lon = forward ? p.lon : p.shiftedLon;
    const std::vector<double>& lat = forward ? p.lat : p.shiftedLat;
    for (auto _ : state) {
        double sum = 0.0, x = 0.0, y = 0.0;
        for (size_t i = 0; i < kPoints; ++i) {
            shift(grids, forward, lon[i], lat[i], x, y);
            sum += x + y;
        }
        // Without a use of the sum the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
    PerPoint(state);
}

// PROJ gets all points in a single call on arrays, where Krav makes one call for each point. The
// conversion to radians is done before the timed loop.
void Proj(benchmark::State& state, bool nadcon, bool forward) {
    Grids& grids = TheGrids();
    if (!grids.ready) {
        state.SkipWithError("grids not set up");
        return;
    }
    const std::string definition = "+proj=hgridshift +grids=" + (nadcon ? grids.conusNtv2 : grids.beta);
    PJ* pj = proj_create(nullptr, definition.c_str());
    if (pj == nullptr) {
        state.SkipWithError("proj_create failed");
        return;
    }
    const Points& p = nadcon ? ConusPoints() : BetaPoints();
    std::vector<double> lon, lat, x(kPoints), y(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        lon.push_back((forward ? p.lon[i] : p.shiftedLon[i]) * kDegree);
        lat.push_back((forward ? p.lat[i] : p.shiftedLat[i]) * kDegree);
    }
    for (auto _ : state) {
        // The transformation overwrites its arrays, so they are refilled for each iteration;
        // otherwise the second would shift points already shifted. The copies count in the
        // measured time.
        x = lon;
        y = lat;
        proj_trans_generic(pj, forward ? PJ_FWD : PJ_INV, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                           kPoints, nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    proj_destroy(pj);
    PerPoint(state);
}

// Comes from the system's PROJ data, not from the test data: where it is missing, KravGeoid
// reports an error for its own runs while main still returns 0.
const char* const kEgm96Gtx = "/usr/share/proj/egm96_15.gtx";

// The GTX grid (big-endian: south, west, steps in degrees, rows, columns, then float metres from
// the southern row) as a ".geo" grid from -180 to 180 degrees, the first column repeated at 180.
std::string Egm96AsGeo() {
    const std::string gtx = ReadFile(kEgm96Gtx);
    // The header is four doubles and two 4-byte integers, 40 bytes in all.
    if (gtx.size() < 40)
        return {};
    // Puts the most significant byte first whatever the host's byte order. The cast to unsigned
    // char matters: a negative char would be sign-extended and overwrite the higher bits.
    auto big = [&gtx](size_t at, size_t size) {
        std::uint64_t bits = 0;
        for (size_t i = 0; i < size; ++i)
            bits = (bits << 8) | static_cast<unsigned char>(gtx[at + i]);
        return bits;
    };
    auto bigDouble = [&big](size_t at) {
        const std::uint64_t bits = big(at, 8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    };
    // Only the latitude step is read. The western edge at byte 8 is not, so the columns are taken
    // to start at -180 degrees.
    const double south = bigDouble(0), step = bigDouble(16);
    const int rows = static_cast<int>(big(32, 4)), columns = static_cast<int>(big(36, 4));
    // Widened before multiplying, so that the product is not formed in int. A grid of 721 rows and
    // 1440 columns needs 40 + 4 * 1038240 = 4153000 bytes.
    if (gtx.size() < 40 + 4 * static_cast<size_t>(rows) * columns)
        return {};
    std::string geo(119, '\0');
    geo[0] = 1;
    geo[1] = 103;
    auto putDouble = [&geo](size_t at, double v) { std::memcpy(&geo[at], &v, 8); };
    // Low byte first: 721 is stored as D1 02. A value above 65535 would not fit.
    auto putU16 = [&geo](size_t at, int v) {
        geo[at] = static_cast<char>(v & 0xFF);
        geo[at + 1] = static_cast<char>(v >> 8);
    };
    putDouble(79, south * kDegree);
    putDouble(87, (south + (rows - 1) * step) * kDegree);
    putU16(95, rows);
    putDouble(97, -180.0 * kDegree);
    putDouble(105, 180.0 * kDegree);
    putU16(113, columns + 1);
    geo[115] = 1; // bilinear, as vgridshift
    // The rows are written from north to south, the reverse of the GTX order.
    for (int r = rows - 1; r >= 0; --r)
        for (int c = 0; c <= columns; ++c) {
            // The remainder leads the extra last column back to column 0, so the nodes at 180
            // degrees equal those at -180 and the grid closes without a gap.
            const std::uint32_t bits =
                static_cast<std::uint32_t>(big(40 + 4 * (static_cast<size_t>(r) * columns + c % columns), 4));
            float metres;
            std::memcpy(&metres, &bits, 4);
            // Heights are stored as whole millimetres, rounded and not cut off: 44.7326 m becomes
            // 44733.
            const std::int32_t mm = static_cast<std::int32_t>(std::lround(metres * 1000.0));
            geo.append(reinterpret_cast<const char*>(&mm), 4);
        }
    geo.push_back('\0');
    return geo;
}

// Points in degrees: scattered over Germany, or a track of 11 m steps north-east from its middle.
struct GeoidPoints {
    std::vector<double> lon, lat;
};

// The track draws no random numbers: it runs from 10 E, 51 N to 10.4999 E, 51.34993 N, so
// successive points mostly fall in the same 15' cell, while scattered points jump between cells.
GeoidPoints MakeGeoidPoints(bool track) {
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> lon(5.9, 15.0), lat(47.3, 55.0);
    GeoidPoints p;
    for (int i = 0; i < kPoints; ++i) {
        p.lon.push_back(track ? 10.0 + 1e-4 * i : lon(random));
        p.lat.push_back(track ? 51.0 + 0.7e-4 * i : lat(random));
    }
    return p;
}

const GeoidPoints& TheGeoidPoints(bool track) {
    static const GeoidPoints scattered = MakeGeoidPoints(false), along = MakeGeoidPoints(true);
    return track ? along : scattered;
}

void KravGeoid(benchmark::State& state, bool track) {
    // Converted and written once per process; the outcome is kept, so later runs neither repeat
    // the work nor retry a missing file.
    static const bool written = [] {
        const std::string geo = Egm96AsGeo();
        if (geo.empty())
            return false;
        WriteFile(TheGrids().root / "geo" / "egm96_15.geo", geo);
        return true;
    }();
    CKRAVGeoidGrid grid;
    if (!written || grid.Open("\\geo\\egm96_15.geo") != 1) {
        state.SkipWithError("EGM96 grid not available");
        return;
    }
    // Takes over the interpolation order stored in the opened file before the first height is
    // asked for.
    grid.m_order = static_cast<int>(grid.GetHeader().order);
    const GeoidPoints& p = TheGeoidPoints(track);
    std::vector<double> lon, lat;
    for (size_t i = 0; i < kPoints; ++i) {
        lon.push_back(p.lon[i] * kDegree);
        lat.push_back(p.lat[i] * kDegree);
    }
    int height = 0;
    grid.Height(lat[0], lon[0], height); // the nodes are read on first use, as PROJ opens its grid
    for (auto _ : state) {
        long sum = 0;
        for (size_t i = 0; i < kPoints; ++i) {
            grid.Height(lat[i], lon[i], height);
            sum += height;
        }
        benchmark::DoNotOptimize(sum);
    }
    PerPoint(state);
}

// With a multiplier of 1 the forward direction adds the grid value to z, so an input height of 0
// comes out as the geoid height itself.
void ProjGeoid(benchmark::State& state, bool track) {
    const std::string definition = std::string("+proj=vgridshift +multiplier=1 +grids=") + kEgm96Gtx;
    PJ* pj = proj_create(nullptr, definition.c_str());
    if (pj == nullptr) {
        state.SkipWithError("proj_create failed");
        return;
    }
    const GeoidPoints& p = TheGeoidPoints(track);
    std::vector<double> lon, lat, x(kPoints), y(kPoints), z(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        lon.push_back(p.lon[i] * kDegree);
        lat.push_back(p.lat[i] * kDegree);
    }
    // One point ahead of the loop makes PROJ open its grid outside the timing, matching the first
    // Height call in KravGeoid.
    PJ_COORD first = proj_coord(lon[0], lat[0], 0.0, 0.0);
    proj_trans(pj, PJ_FWD, first);
    for (auto _ : state) {
        x = lon;
        y = lat;
        // The result is written over z, so without this reset the geoid heights would add up from
        // one iteration to the next.
        std::fill(z.begin(), z.end(), 0.0);
        proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints, z.data(),
                           sizeof(double), kPoints, nullptr, 0, 0);
        benchmark::DoNotOptimize(z.data());
    }
    proj_destroy(pj);
    PerPoint(state);
}

// For Krav and Proj the two flags are nadcon and forward; for the geoid pairs below the single
// flag is track. Name replaces the generated name, so the two libraries' results for one task
// differ only in the middle part.
BENCHMARK_CAPTURE(Krav, BETA2007_forward, false, true)->Name("grid_ntv2_beta2007/krav/forward");
BENCHMARK_CAPTURE(Proj, BETA2007_forward, false, true)->Name("grid_ntv2_beta2007/proj/forward");
BENCHMARK_CAPTURE(Krav, BETA2007_inverse, false, false)->Name("grid_ntv2_beta2007/krav/inverse");
BENCHMARK_CAPTURE(Proj, BETA2007_inverse, false, false)->Name("grid_ntv2_beta2007/proj/inverse");
BENCHMARK_CAPTURE(Krav, conus_forward, true, true)->Name("grid_nadcon_conus/krav/forward");
BENCHMARK_CAPTURE(Proj, conus_forward, true, true)->Name("grid_nadcon_conus/proj/forward");
BENCHMARK_CAPTURE(Krav, conus_inverse, true, false)->Name("grid_nadcon_conus/krav/inverse");
BENCHMARK_CAPTURE(Proj, conus_inverse, true, false)->Name("grid_nadcon_conus/proj/inverse");
BENCHMARK_CAPTURE(KravGeoid, scattered, false)->Name("geoid_egm96/krav/scattered");
BENCHMARK_CAPTURE(ProjGeoid, scattered, false)->Name("geoid_egm96/proj/scattered");
BENCHMARK_CAPTURE(KravGeoid, track, true)->Name("geoid_egm96/krav/track");
BENCHMARK_CAPTURE(ProjGeoid, track, true)->Name("geoid_egm96/proj/track");

} // namespace

// Fails when the grids cannot be set up, so a run in the tests shows a broken benchmark.
int main(int argc, char** argv) {
    // Runs first, so that the benchmark library takes its own options out of the arguments.
    benchmark::Initialize(&argc, argv);
    if (!TheGrids().ready) {
        std::fprintf(stderr, "krav_grid_benchmark: the grids could not be set up\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
