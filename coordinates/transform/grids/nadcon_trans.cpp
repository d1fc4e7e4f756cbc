/*
 * Shifts latitudes and longitudes between datums by interpolating in pairs of grid files, one file
 * for each coordinate. Opening can be deferred: OpenWhenUsed notes the folder, and the first query
 * or conversion loads every area that has a sound pair. A forward conversion stores the filters,
 * picks an area, interpolates both shifts and applies them; the inverse repeats that step until it
 * reproduces its target. The filters and the remembered area are members that pass state between
 * these steps, so the order of setting, using and clearing them matters.
 */
#include "coordinates/transform/grids/nadcon_trans.h"

#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/grids/grid_error_log.h"
#include "coordinates/transform/grids/grid_reader.h"

#include <cmath>
#include <cstring>

namespace {

// The constructor counts rows up to the null prefix, so that row must stay last. Where areas
// overlap, the earlier row is tried first.
const NadconAreaName kNadconAreas[] = {{"conus", "Conus"},
                                       {"hawaii", "Hawaii"},
                                       {"prvi", "P.R. and V.I."},
                                       {"stlrnc", "St. Laurence I."},
                                       {"stgeorge", "St. George I."},
                                       {"stpaul", "St. Paul I."},
                                       {"alaska", "Alaska"},
                                       {nullptr, nullptr}};

// Row positions are part of the logic: Accepts and FindArea refer to rows 3, 4, 10, 11, 18, 26,
// 40, 41 and 45 by number. Inserting or sorting rows means changing those numbers as well. Two
// rows with one display name are two grids covering parts of the same territory.
const NadconAreaName kHpgnAreas[] = {{"alhpgn", "Alabama"},
                                     {"arhpgn", "Arkansas"},
                                     {"azhpgn", "Arizona"},
                                     {"cnhpgn", "California"},
                                     {"cshpgn", "California"},
                                     {"cohpgn", "Colorado"},
                                     {"flhpgn", "Florida"},
                                     {"gahpgn", "Georgia"},
                                     {"guhpgn", "Guam"},
                                     {"hihpgn", "Hawaii"},
                                     {"emhpgn", "Idaho_Montana"},
                                     {"wmhpgn", "Idaho_Montana"},
                                     {"iahpgn", "Iowa"},
                                     {"ilhpgn", "Illinois"},
                                     {"inhpgn", "Indiana"},
                                     {"kshpgn", "Kansas"},
                                     {"kyhpgn", "Kentucky"},
                                     {"lahpgn", "Louisiana"},
                                     {"mdhpgn", "Maryland_Delaware"},
                                     {"mehpgn", "Maine"},
                                     {"mihpgn", "Michigan"},
                                     {"mnhpgn", "Minnesota"},
                                     {"mshpgn", "Mississippi"},
                                     {"mohpgn", "Missouri"},
                                     {"nbhpgn", "Nebraska"},
                                     {"nvhpgn", "Nevada"},
                                     {"nehpgn", "New_England"},
                                     {"njhpgn", "New_Jersey"},
                                     {"nmhpgn", "New_Mexico"},
                                     {"nyhpgn", "New_York"},
                                     {"ndhpgn", "North_Dakota"},
                                     {"ohhpgn", "Ohio"},
                                     {"okhpgn", "Oklahoma"},
                                     {"pahpgn", "Pennsylvania"},
                                     {"pvhpgn", "Puerto_Rico_Virgin_Is"},
                                     {"eshpgn", "Samoa_Eastern_Islands"},
                                     {"wshpgn", "Samoa_Western_Islands"},
                                     {"schpgn", "South_Carolina"},
                                     {"sdhpgn", "South_Dakota"},
                                     {"tnhpgn", "Tennessee"},
                                     {"ethpgn", "Texas"},
                                     {"wthpgn", "Texas"},
                                     {"uthpgn", "Utah"},
                                     {"wvhpgn", "West_Virginia"},
                                     {"vahpgn", "Virginia"},
                                     {"wohpgn", "Washington_Oregon"},
                                     {"wihpgn", "Wisconsin"},
                                     {"wyhpgn", "Wyoming"},
                                     {"nchpgn", "North_Carolina"},
                                     {nullptr, nullptr}};

// The program name ("NADGRD") at byte 56 and the 32 bytes of shape from byte 64 on.
constexpr int kKeywordOffset = 56;
constexpr int kHeaderOffset = 64;
constexpr int kHeaderBytes = 32;
// Returned in place of a shift when a row cannot be read. It lies above the limit of 2000000 that
// ForwardStep tests, so the conversion fails instead of using it.
constexpr double kUnreadable = 3000000.0;
// Stop test of the inverse's steps, and the distance (degrees) within which its result must give
// back the target: the stop test is below one unit of the last place at large longitudes, so it
// cannot tell a failed inverse.
constexpr double kStepTolerance = 1e-14;
constexpr double kInverseCheck = 1e-10;

bool Contains(const char* text, const char* part) {
    return std::strstr(text, part) != nullptr;
}

bool ContainsAny(const char* text, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (Contains(text, part))
            return true;
    return false;
}

// The shape of a pair from its 32 header bytes; false for counts no NADCON grid can have and for
// cell sizes that are not positive (a negative one would turn the grid's extent inside out).
bool ReadShape(const unsigned char* h, NadconGridArea& area) {
    const std::int32_t columns = krav::LittleInt32(h), rows = krav::LittleInt32(h + 4);
    const float xmin = krav::LittleFloat(h + 12), dx = krav::LittleFloat(h + 16);
    const float ymin = krav::LittleFloat(h + 20), dy = krav::LittleFloat(h + 24);
    // The comparisons with zero are reached only by finite numbers. The area is written only after
    // all tests pass, so a refused header leaves its shape as it was.
    if (columns < 1 || columns > CTNadconTrans::kMaxColumns || rows < 1 || rows > 1000000 || !std::isfinite(xmin) ||
        !std::isfinite(ymin) || !std::isfinite(dx) || !std::isfinite(dy) || !(dx > 0.0f) || !(dy > 0.0f))
        return false;
    area.columns = columns;
    area.rows = rows;
    area.south = ymin;
    area.west = xmin;
    area.dlat = dy;
    area.dlon = dx;
    // Rows and columns are grid nodes, not cells: 3 rows spaced 0.25 from 20 end at 20.5.
    area.north = area.south + static_cast<float>(rows - 1) * area.dlat;
    area.east = area.west + static_cast<float>(columns - 1) * area.dlon;
    return true;
}

long StreamLength(CTFile& file) {
    // Leaves the stream at its end, so the caller has to seek before reading. A failure gives -1,
    // which is below any size a valid grid needs and so gets the file refused.
    if (file.Seek(0, SEEK_END) != 0)
        return -1;
    return file.Tell();
}

} // namespace

double RoundGridValue(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return value;
    // Keeps six significant digits from 1 upwards and five or fewer decimal digits of precision
    // below: 12.34567 has k = 4 and becomes 12.3457, while 0.01234567 has k = 6 and becomes
    // 0.012346. The logarithm is truncated toward zero, which causes the difference.
    const int k = 5 - static_cast<int>(std::trunc(std::log10(std::fabs(value))));
    // From a million upwards k is negative and the value is left as it is.
    if (k < 0)
        return value;
    const double scale = std::pow(10.0, k);
    // Adding half a unit with the value's sign before truncating rounds halves away from zero on
    // both sides.
    return std::trunc(value * scale + (value > 0.0 ? 0.5 : -0.5)) / scale;
}

CTNadconTrans::CTNadconTrans(Mode mode) : m_mode(mode), m_table(mode == NADCON ? kNadconAreas : kHpgnAreas) {
    while (m_table[m_areaCount].prefix != nullptr)
        ++m_areaCount;
    // Each area is allocated separately, so its address holds for the life of the object. The read
    // callbacks made in LoadValues keep pointers into it.
    for (int i = 0; i < m_areaCount; ++i)
        m_areas.push_back(std::make_unique<NadconGridArea>());
    m_modelIsSelf = true;
}

CTNadconTrans::~CTNadconTrans() {
    // The model pointer may refer to this very object, so it is cleared before the base class
    // destructor runs.
    m_model = nullptr;
}

// Opens the grids at once and cancels a deferred opening. A null folder keeps the current one, and
// the result is null when not a single area could be opened.
CTGeo2DModel* CTNadconTrans::update(int, const char* dataFolder) {
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    m_openingDue = false;
    if (dataFolder != nullptr)
        SetDataFolder(dataFolder);
    OpenGrids();
    m_model = m_open ? this : nullptr;
    return m_model;
}

void CTNadconTrans::OpenWhenUsed(const char* dataFolder) {
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    if (dataFolder != nullptr)
        SetDataFolder(dataFolder);
    // The object counts as closed until the deferred opening has run, so areas loaded from an
    // earlier folder are not used meanwhile.
    m_open = 0;
    m_ready = 0;
    m_model = nullptr;
    m_openingDue = true;
}

void CTNadconTrans::OpenIfDue() {
    if (!m_openingDue.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    // Tested again under the lock, since another thread may have done the opening between the
    // first test and the lock.
    if (m_openingDue)
        update(0, nullptr);
}

int CTNadconTrans::IsOpen() {
    OpenIfDue();
    return m_open;
}

// Loads one area, or refuses it whole: both files must exist, carry the keyword, agree in shape
// and hold all their rows. A file that cannot be opened is passed over without a report, as an
// installation need not have every area.
bool CTNadconTrans::OpenArea(NadconGridArea& area) {
    char path[300];
    // Program name and shape of each file: bytes 56 to 95.
    unsigned char latitudeHeader[kHeaderOffset - kKeywordOffset + kHeaderBytes];
    unsigned char longitudeHeader[sizeof latitudeHeader];
    CTFile* files[2] = {&area.latitudeFile, &area.longitudeFile};
    const char* extensions[2] = {".las", ".los"};
    unsigned char* headers[2] = {latitudeHeader, longitudeHeader};
    long lengths[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        std::snprintf(path, sizeof path, "%s%s%s", m_dataFolder, area.prefix, extensions[k]);
        CTFile& file = *files[k];
        file.SetPath(path);
        if (!file.CanOpen() || !file.Open(nullptr, "rb"))
            return false;
        lengths[k] = StreamLength(file);
        const bool read =
            file.Seek(kKeywordOffset, SEEK_SET) == 0 && file.Read(headers[k], sizeof latitudeHeader, 1) == 1;
        // A file that is not a NADCON grid is refused before its numbers are believed.
        if (!read || std::memcmp(headers[k], "NADGRD", 6) != 0) {
            ReportGridError(GRID_FILE_INCORRECT, path, nullptr);
            return false;
        }
    }
    const int shape = kHeaderOffset - kKeywordOffset;
    // The area stores a single shape for both files, so their 32 shape bytes must be identical.
    bool sound = std::memcmp(latitudeHeader + shape, longitudeHeader + shape, kHeaderBytes) == 0;
    if (sound) {
        // Counts that no grid has, or rows the file does not hold, are damage: refused, never read.
        const bool shaped = ReadShape(latitudeHeader + shape, area);
        // A record is one four-byte field plus a four-byte value per column, and one record
        // precedes the rows. With 3 columns and 2 rows that is 3 records of 16 bytes, 48 in total.
        const long needed = shaped ? (static_cast<long>(area.rows) + 1) * (area.columns + 1) * 4 : 0;
        if (!shaped || lengths[0] < needed || lengths[1] < needed || !LoadValues(area, true) ||
            !LoadValues(area, false)) {
            ReportGridError(GRID_FILE_INCORRECT, area.latitudeFile.GetPath(), nullptr);
            sound = false;
        }
    }
    // The files need not stay open: the read callback opens one again when a row has to be fetched
    // later.
    area.latitudeFile.Close();
    area.longitudeFile.Close();
    if (!sound) {
        // If the second file fails, the first may already be loaded, so both value sets are
        // dropped.
        area.latitudeValues.Clear();
        area.longitudeValues.Clear();
    }
    return sound;
}

bool CTNadconTrans::LoadValues(NadconGridArea& area, bool latitudeFile) {
    CTFile* file = latitudeFile ? &area.latitudeFile : &area.longitudeFile;
    bool* lost = latitudeFile ? &area.latitudeLost : &area.longitudeLost;
    // A grid held in blocks reopens its file for a block it has not got; one that cannot be
    // reopened is reported once, not for every point that needs it.
    auto read = [file, lost](std::int64_t offset, void* destination, std::size_t size) {
        if (!file->IsOpen() && (*lost || !file->Open(nullptr, "rb"))) {
            *lost = true;
            return false;
        }
        return file->Seek(static_cast<long>(offset), SEEK_SET) == 0 && file->Read(destination, size, 1) == 1;
    };
    const int columns = area.columns;
    auto decode = [columns](const unsigned char* raw, double* values) {
        // Skips the four bytes in front of each row's values. Rounding happens here, once per
        // decoded value, so interpolation works on rounded numbers.
        for (int k = 0; k < columns; ++k)
            values[k] = RoundGridValue(krav::LittleFloat(raw + 4 + 4 * k));
    };
    const std::int64_t recordBytes = static_cast<std::int64_t>(columns + 1) * 4;
    krav::GridRowCache<double>& cache = latitudeFile ? area.latitudeValues : area.longitudeValues;
    // The rows start one record into the file and follow each other at one record's distance,
    // hence the same number twice.
    return cache.Open(read, decode, recordBytes, recordBytes, area.rows, columns, m_limits);
}

void CTNadconTrans::OpenGrids() {
    m_open = 0;
    for (int i = 0; i < m_areaCount; ++i) {
        NadconGridArea& area = *m_areas[i];
        area.latitudeFile.Close();
        area.longitudeFile.Close();
        area.present = 0;
        // Reopening the grids gives a file that was lost earlier another chance.
        area.latitudeLost = area.longitudeLost = false;
        std::snprintf(area.prefix, sizeof area.prefix, "%s", m_table[i].prefix);
        std::snprintf(area.displayName, sizeof area.displayName, "%s", m_table[i].displayName);
        if (OpenArea(area)) {
            area.present = 1;
            // One usable area is enough for the whole object to count as open.
            m_open = 1;
        }
    }
    m_ready = m_open;
}

void CTNadconTrans::SetFilters(const char* areaFilter, const char* stateFilter) {
    // A null area filter leaves both filters untouched, even if a state filter is given. Likewise
    // a null state filter keeps the one already stored.
    if (areaFilter == nullptr)
        return;
    std::snprintf(m_areaFilter, sizeof m_areaFilter, "%s", areaFilter);
    if (stateFilter != nullptr)
        std::snprintf(m_stateFilter, sizeof m_stateFilter, "%s", stateFilter);
}

bool CTNadconTrans::Accepts(int index) const {
    const char* name = m_areas[index]->displayName;
    // The filter text is searched for the area's name, not the reverse, so one filter can list
    // several areas: "Alabama, Georgia" accepts both. An empty area filter accepts everything, and
    // the state filter is then not consulted.
    if (m_areaFilter[0] == '\0' || Contains(m_areaFilter, name))
        return true;
    if (m_stateFilter[0] == '\0')
        return false;
    if (m_mode == HPGN) {
        // These areas span several states under a joint name. A filter of "Idaho" does not contain
        // "Idaho_Montana", so the single states are looked for instead.
        switch (index) {
        case 10:
        case 11:
            return ContainsAny(m_stateFilter, {"Idaho", "Montana"});
        case 18:
            return ContainsAny(m_stateFilter, {"Maryland", "Delaware"});
        case 26:
            return ContainsAny(m_stateFilter,
                               {"Connecticut", "Massachusetts", "Rhode_Island", "New_Hampshire", "Vermont"});
        case 45:
            return ContainsAny(m_stateFilter, {"Washington", "Oregon"});
        default:
            break;
        }
    }
    return Contains(m_stateFilter, name);
}

// Returns the area's row number plus 1, leaving 0 to mean that no area fits or no grid is open.
int CTNadconTrans::FindArea(double latitude, double longitude) {
    OpenIfDue();
    if (!m_open)
        return 0;
    auto inside = [&](int i) {
        const NadconGridArea& a = *m_areas[i];
        // All four edges belong to the area. A coordinate that is not a number fails every
        // comparison and so finds nothing.
        return a.present && a.south <= latitude && latitude <= a.north && a.west <= longitude && longitude <= a.east;
    };
    int accepted = -1;
    for (int i = 0; i < m_areaCount && accepted < 0; ++i)
        if (inside(i) && Accepts(i))
            accepted = i;
    if (accepted < 0)
        return 0;
    // The remembered area takes precedence over the one just found, which keeps all steps of an
    // inverse on one grid where areas overlap. The point must still lie in some accepted area to
    // get this far.
    if (m_rememberedArea >= 0)
        return m_rememberedArea + 1;
    if (m_mode == HPGN) {
        auto withinLongitudes = [&](int i) {
            return m_areas[i]->present && m_areas[i]->west <= longitude && longitude <= m_areas[i]->east;
        };
        auto withinLatitudes = [&](int i) {
            return m_areas[i]->present && m_areas[i]->south <= latitude && latitude <= m_areas[i]->north;
        };
        // Paired grids overlap, and a fixed line decides between them: latitude 36.5 for rows 3
        // and 4, longitude -111 for 10 and 11, and -99.5 for 40 and 41. A point at -111.5 found in
        // row 10 moves to row 11 if that grid covers its latitude. The filters need no second
        // test, since both rows of a pair have the same name.
        if (accepted == 3 && latitude <= 36.5 && withinLongitudes(4))
            accepted = 4;
        else if (accepted == 4 && latitude > 36.5 && withinLongitudes(3))
            accepted = 3;
        else if (accepted == 10 && longitude < -111.0 && withinLatitudes(11))
            accepted = 11;
        else if (accepted == 11 && longitude >= -111.0 && withinLatitudes(10))
            accepted = 10;
        else if (accepted == 40 && longitude < -99.5 && withinLatitudes(41))
            accepted = 41;
        else if (accepted == 41 && longitude >= -99.5 && withinLatitudes(40))
            accepted = 40;
    }
    m_rememberedArea = static_cast<short>(accepted);
    return accepted + 1;
}

// Bilinear interpolation in the cell whose south-west node is record R, column C, both counted
// from 1. The fractions come from r and c, so a point slightly south or west of the grid, with its
// cell clamped, is extrapolated from the edge cell.
double CTNadconTrans::Interpolate(NadconGridArea& area, bool latitudeFile, double r, double c, int R, int C) {
    krav::GridRowCache<double>& values = latitudeFile ? area.latitudeValues : area.longitudeValues;
    // Records count from 1; on the north and east edges the missing neighbours are the edge values.
    const double* south = values.Row(R - 1);
    if (south == nullptr)
        return kUnreadable;
    const int east = C < area.columns ? C : C - 1;
    // Both values are copied out before the next row is requested, so the result does not depend
    // on the first row's memory staying valid.
    const double v1 = south[C - 1], v2 = south[east];
    double v3 = v1, v4 = v2;
    if (R < area.rows) {
        const double* north = values.Row(R);
        if (north == nullptr)
            return kUnreadable;
        v3 = north[C - 1];
        v4 = north[east];
    }
    const double dc = c - C, dr = r - R;
    // In the middle of a cell with south values 1 and 2 and north values 3 and 6 this gives 1 +
    // 0.5 + 1 + 0.5 = 3, their mean.
    return v1 + (v2 - v1) * dc + (v3 - v1) * dr + (v4 - v2 - v3 + v1) * dc * dr;
}

int CTNadconTrans::ForwardStep(double latitude, double longitude, double& outLatitude, double& outLongitude) {
    // Filters serve one step only. They are cleared after the search whether it succeeded or not,
    // so a caller that repeats the step has to set them again.
    const bool filtered = m_areaFilter[0] != '\0';
    const int found = FindArea(latitude, longitude);
    if (filtered) {
        m_areaFilter[0] = '\0';
        m_stateFilter[0] = '\0';
    }
    if (found == 0)
        return 0;
    NadconGridArea& area = *m_areas[found - 1];
    // Node positions count from 1: latitude 20.6 in a grid from 20 with spacing 0.25 gives r =
    // 3.4, so record 3 and a fraction of 0.4.
    const double r = (latitude - area.south) / area.dlat + 1.0;
    const double c = (longitude - area.west) / area.dlon + 1.0;
    // The remembered area of an inverse may see an estimate just outside it: the edge cell serves.
    const int R = static_cast<int>(std::fmin(std::fmax(std::trunc(r), 1.0), area.rows));
    const int C = static_cast<int>(std::fmin(std::fmax(std::trunc(c), 1.0), area.columns));
    const double sLat = Interpolate(area, true, r, c, R, C);
    const double sLon = Interpolate(area, false, r, c, R, C);
    if (sLat > 2000000.0 || sLon > 2000000.0)
        return 0;
    outLatitude = latitude + sLat / 3600.0;
    // The shifts are in seconds of arc. The longitude shift counts positive to the west while
    // longitudes here grow eastward, so it is subtracted: 3.6 seconds lowers the longitude by
    // 0.001 degrees.
    outLongitude = longitude - sLon / 3600.0;
    return 1;
}

int CTNadconTrans::TransForward(double latitude, double longitude, double& outLatitude, double& outLongitude,
                                const char* areaFilter, const char* stateFilter) {
    // Forgets the area of an earlier conversion, so this point chooses its own.
    m_rememberedArea = -1;
    SetFilters(areaFilter, stateFilter);
    return ForwardStep(latitude, longitude, outLatitude, outLongitude);
}

// Inverts the forward shift by repeated correction, starting from the target itself. With a
// constant shift of +0.001, target 40 first maps to 40.001, the estimate drops to 39.999, and the
// next step maps it to 40.
int CTNadconTrans::TransBackward(double latitude, double longitude, double& outLatitude, double& outLongitude,
                                 const char* areaFilter, const char* stateFilter) {
    m_rememberedArea = -1;
    double phi = latitude, lambda = longitude;
    for (int step = 0; step < 10; ++step) {
        // Needed in every round, because ForwardStep has cleared the filters of the round before.
        SetFilters(areaFilter, stateFilter);
        double phiF, lambdaF;
        if (!ForwardStep(phi, lambda, phiF, lambdaF)) {
            m_rememberedArea = -1;
            // On failure the outputs receive the last estimate, so the return value has to be
            // checked before they are used.
            outLatitude = phi;
            outLongitude = lambda;
            return 0;
        }
        const double dPhi = latitude - phiF, dLambda = longitude - lambdaF;
        if (std::fabs(dPhi) <= kStepTolerance && std::fabs(dLambda) <= kStepTolerance)
            break;
        if (std::fabs(dLambda) > kStepTolerance)
            lambda += dLambda;
        if (std::fabs(dPhi) > kStepTolerance)
            phi += dPhi;
    }
    outLatitude = phi;
    outLongitude = lambda;
    // The result must give back the target through the same area, or the inverse has failed.
    SetFilters(areaFilter, stateFilter);
    double phiF, lambdaF;
    const bool reproduces = ForwardStep(phi, lambda, phiF, lambdaF) && std::fabs(phiF - latitude) <= kInverseCheck &&
                            std::fabs(lambdaF - longitude) <= kInverseCheck;
    // Cleared on this way out as well, so the area does not carry over to the next conversion.
    m_rememberedArea = -1;
    return reproduces ? 1 : 0;
}

int CTNadconTrans::iForward(double x, double y, double* rx, double* ry) {
    double latitude, longitude;
    // The first coordinate is the latitude and the second the longitude. The results are written
    // only on success.
    if (rx == nullptr || ry == nullptr || !ForwardStep(x, y, latitude, longitude))
        return 0;
    *rx = latitude;
    *ry = longitude;
    return 1;
}

int CTNadconTrans::iBackward(double x, double y, double* rx, double* ry) {
    // TransBackward writes its outputs even when it fails; these locals keep such values from the
    // caller.
    double latitude, longitude;
    if (rx == nullptr || ry == nullptr || !TransBackward(x, y, latitude, longitude, nullptr, nullptr))
        return 0;
    *rx = latitude;
    *ry = longitude;
    return 1;
}
