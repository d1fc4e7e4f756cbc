/*
 * Answers geoid height queries from a grid file, with a built-in coarse world table beside it that
 * needs no file. A grid must be opened first; a height query then narrows it to a block around the
 * point, copies a small square window of nodes out of the block and interpolates in that. Block
 * and window stay in the object and are reused while the next point still fits them, so a query
 * changes state and concurrent use of one object needs outside locking. The block's edges are the
 * common reference from which node spacing and window positions are derived.
 */
#include "coordinates/transform/engine/geoid_grid.h"

#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/library_state.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Just short of pi: LoadBlock pulls grid bounds beyond it back to this value.
constexpr double kLongitudeLimit = 3.141592653589;
constexpr double kTwoPi = 6.28318530717958;
// The nodes start right behind these bytes, so node (r, c) lies at 119 + 4 (r columns + c).
constexpr size_t kHeaderSize = 119;

// Assembles the value from the highest byte down, so the result does not depend on the host's byte
// order. The copy through memcpy also allows fields at odd offsets, such as latMin at byte 79.
double ReadDouble(const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

unsigned ReadU16(const unsigned char* p) {
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

// The bytes are joined unsigned, since shifting a set bit into the sign of an int is best avoided;
// FF FF FF FF comes out as -1, the mark of a missing node.
int ReadI32(const unsigned char* p) {
    std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<int>(bits);
}

// Null both when the device path has no host path and when the file does not open; the caller
// closes the file.
FILE* OpenDevicePath(const std::string& ansiPath) {
    std::string host;
    if (!krav::DeviceToHost(krav::FromAnsi(ansiPath), host))
        return nullptr;
    return std::fopen(host.c_str(), "rb");
}

// A height in millimetres, to the nearest; false for one no int holds (a damaged grid's nodes).
bool ToMillimetres(double value, int& height) {
    const double rounded = std::round(value);
    // Written as a negated range test so that NaN fails it too; casting NaN or an out-of-range
    // double to int is undefined.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return false;
    height = static_cast<int>(rounded);
    return true;
}

// Newton's forward formula through three values at 0, 1, 2, evaluated at x.
double Quadratic(double h0, double h1, double h2, double x) {
    // For the values 0, 1, 4 at x = 1.5: d1 = 1, d2 = 3, and 0 + 1.5 + 0.375 * 2 = 2.25, the exact
    // square.
    const double d1 = h1 - h0;
    const double d2 = h2 - h1;
    return h0 + x * d1 + x * (x - 1.0) / 2.0 * (d2 - d1);
}

} // namespace

namespace krav {

// Solves for the second derivatives at the nodes, then evaluates the cubic of the interval that
// holds x. The work arrays limit n to 4, and at least two values are needed. Outside 1..n the
// curve goes on as a straight line with the slope it has at the end.
double NaturalSpline(const double* y, int n, double x) {
    double m[4] = {0.0, 0.0, 0.0, 0.0};
    double u[4] = {0.0, 0.0, 0.0, 0.0};
    // Unit spacing: indices here run from 0, positions from 1.
    for (int i = 1; i < n - 1; ++i) {
        // Forward elimination: until the backward pass, m[i] holds the factor of the next unknown
        // and u[i] the reduced right side.
        const double p = 0.5 * m[i - 1] + 2.0;
        m[i] = -0.5 / p;
        u[i] = (3.0 * (y[i + 1] - 2.0 * y[i] + y[i - 1]) - 0.5 * u[i - 1]) / p;
    }
    // The natural end condition is zero curvature. At the other end m[0] also becomes 0, because
    // its factor and u[0] were never set to anything else.
    m[n - 1] = 0.0;
    for (int i = n - 2; i >= 0; --i)
        m[i] = m[i] * m[i + 1] + u[i];
    if (x < 1.0)
        return y[0] + (x - 1.0) * ((y[1] - y[0]) - m[1] / 6.0);
    if (x > n)
        return y[n - 1] + (x - n) * ((y[n - 1] - y[n - 2]) + m[n - 2] / 6.0);
    // At x = n the floor would name an interval beyond the last one. With n = 4 and x = 4, k
    // becomes 3 and d = 1, which evaluates the last interval at its far end and gives y[3].
    int k = static_cast<int>(std::floor(x));
    if (k >= n)
        k = n - 1;
    const double d = x - k;
    const int i = k - 1; // index of position k
    if (i + 1 >= n)
        return y[n - 1];
    return y[i] +
           d * ((y[i + 1] - y[i]) - m[i] / 3.0 - m[i + 1] / 6.0 + d * (m[i] / 2.0 + d * (m[i + 1] - m[i]) / 6.0));
}

namespace {
// Geoid heights in whole metres, rows from latitude -90 to +90 in 10-degree steps, columns from
// longitude 0 eastwards in 10-degree steps.
const signed char kCoarseGeoid[19][36] = {
    {-30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30,
     -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30, -30},
    {-4,  -1,  1,   4,   4,   6,   5,   4,   2,   -6,  -15, -24, -33, -40, -48, -50, -53, -52,
     -53, -54, -55, -52, -48, -42, -38, -38, -29, -26, -26, -24, -23, -21, -19, -16, -12, -8},
    {16,  16,  17,  21,  20,  26,  26,  22,  16,  10,  -1, -16, -29, -36, -46, -55, -54, -59,
     -61, -60, -61, -55, -49, -44, -38, -31, -25, -16, -6, 1,   4,   5,   4,   2,   6,   12},
    {16,  19,  25,  30,  35,  35,  33,  30,  27,  10,  -2, -14, -23, -30, -33, -29, -35, -43,
     -45, -43, -37, -32, -30, -26, -23, -22, -16, -10, -2, 10,  20,  20,  21,  24,  22,  17},
    {25,  26,  34,  39,  45,  45,  38,  39,  28, 13, -1, -15, -22, -22, -18, -15, -14, -10,
     -15, -18, -18, -16, -17, -15, -10, -10, -8, -2, 6,  14,  13,  3,   3,   10,  20,  27},
    {18, 26, 31, 33, 39,  41,  30,  24,  13, -2, -20, -32, -33, -27, -14, -2, 5,  20,
     21, 6,  1,  -7, -12, -12, -12, -10, -7, -1, 8,   23,  15,  -2,  -6,  6,  21, 24},
    {22, 27, 34, 29, 14, 15,  15,  7,  -9, -25, -37, -39, -23, -14, 15, 33, 34, 45,
     46, 22, 5,  -2, -8, -13, -10, -7, -4, 1,   9,   32,  16,  4,   -8, 4,  12, 15},
    {17, 23, 21, 8, -9, -10, -11, -20, -40, -47, -45, -25, 5,  23, 45, 58, 57, 63,
     51, 27, 10, 0, -9, -11, -5,  -2,  -3,  -1,  9,   35,  20, -5, -6, -5, 0,  13},
    {12, 13, -2, -14, -25, -32, -38, -60, -75, -63, -26, 0,  35, 52,  68,  76, 64, 52,
     36, 22, 11, 6,   -1,  -8,  -10, -8,  -11, -9,  1,   32, 4,  -18, -13, -9, 4,  14},
    {18, 12, -13, -9, -28, -49, -62, -89, -102, -63, -9, 33, 58,  73,  74,  63, 50, 32,
     22, 16, 17,  13, 1,   -12, -23, -20, -14,  -3,  14, 10, -15, -27, -18, 3,  12, 20},
    {22, 23, 2,  -3, -7,  -36, -59, -90, -95, -63, -24, 12,  53,  60,  58,  46, 36, 26,
     13, 12, 11, 2,  -11, -28, -38, -29, -10, 3,   1,   -11, -41, -42, -16, 3,  17, 33},
    {31, 26, 15, 6,  1,   -29, -44, -61, -67, -59, -36, -11, 21,  39,  49, 39, 22, 10,
     5,  10, 7,  -7, -23, -39, -47, -34, -9,  -10, -20, -45, -48, -32, -9, 17, 25, 31},
    {36, 28, 29, 17,  12,  -20, -15, -40, -33, -34, -34, -28, 7,   29,  43, 20, 4,  -6,
     -7, -5, -8, -15, -28, -40, -42, -29, -22, -26, -32, -51, -40, -17, 17, 31, 34, 44},
    {52,  48,  35,  40,  33,  -9,  -28, -39, -48, -59, -50, -28, 3,   23, 37, 18, -1, -11,
     -12, -10, -13, -20, -31, -34, -21, -16, -26, -34, -33, -35, -26, 2,  33, 59, 52, 51},
    {47, 48, 42, 28, 12,  -10, -19, -33, -43, -42, -43, -29, -2,  17, 23, 22, 6,  2,
     -8, 8,  8,  1,  -11, -19, -16, -18, -22, -35, -40, -26, -12, 24, 45, 63, 62, 59},
    {47, 41, 21, 18, 14, 7, -3,  -22, -29, -32, -32, -26, -15, -2, 13, 17, 19, 6,
     2,  9,  17, 10, 13, 1, -14, -30, -39, -46, -42, -21, 6,   29, 49, 65, 60, 57},
    {51, 43, 29, 20, 12, 5,  -2,  -10, -14, -12, -10, -14, -12, -6, -2, 3,  6,  4,
     2,  2,  1,  -1, -3, -7, -14, -24, -27, -25, -19, 3,   24,  37, 47, 60, 61, 58},
    {33, 34, 28, 23, 17, 13, 9,  4, 4, 1, -2, -2, 0,  2,  3,  2,  1,  1,
     3,  1,  -2, -3, -3, -3, -1, 3, 1, 5, 9,  11, 19, 27, 31, 34, 33, 34},
    {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
     13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13},
};

// Product of two S-shaped weights 3t^2 - 2t^3. The weights for t and 1 - t add up to 1, so the
// four corner weights of a cell do too, and their slope is 0 at the nodes, so no crease appears
// between cells. At t = 0.25 the weight is 0.15625, against 0.25 for a linear one.
double SmoothWeight(double x, double y) {
    return (3.0 * x * x - 2.0 * x * x * x) * (3.0 * y * y - 2.0 * y * y * y);
}
} // namespace

double CoarseGeoidHeight(double latitude, double longitude) {
    // Position in rows of 10 degrees counted from the south pole: latitude 45 degrees gives u =
    // 13.5, halfway between the rows for 40 and 50 degrees north.
    const double u = (latitude + 1.5707963267948966) * 5.729577951308232;
    if (longitude < 0.0)
        longitude += 6.283185307179586;
    double v = longitude * 5.729577951308232;
    // A longitude a hair below zero becomes exactly 360 degrees: that is column 0 again.
    if (v >= 36.0)
        v -= 36.0;
    int i = static_cast<int>(u);
    const int j = static_cast<int>(v);
    // Latitudes rounded just past a pole stay inside the table.
    if (i < 0)
        i = 0;
    if (i > 18)
        i = 18;
    // At the north pole (i = 18) there is no further row, so the last one is used twice. Columns
    // close the circle instead: longitude -5 degrees gives v = 35.5 and blends column 35 with
    // column 0.
    const int nextRow = i == 18 ? 18 : i + 1;
    const int nextColumn = j == 35 ? 0 : j + 1;
    const double fu = u - i;
    const double fv = v - j;
    return kCoarseGeoid[i][j] * SmoothWeight(1.0 - fv, 1.0 - fu) +
           kCoarseGeoid[i][nextColumn] * SmoothWeight(fv, 1.0 - fu) +
           kCoarseGeoid[nextRow][j] * SmoothWeight(1.0 - fv, fu) +
           kCoarseGeoid[nextRow][nextColumn] * SmoothWeight(fv, fu);
}

} // namespace krav

// The header and the block geometry keep their old values; m_loaded = 0 is what stops Height from
// using them.
void CKRAVGeoidGrid::Clear() {
    m_nodes.clear();
    m_nodesTried = false;
    m_loaded = 0;
    m_blockLoaded = 0;
    m_windowBuilt = 0;
    m_windowComplete = 0;
    m_path.clear();
}

// Everything is read into locals and checked first; no member changes until all checks have
// passed.
int CKRAVGeoidGrid::Open(const char* path) {
    if (path == nullptr)
        return 0;
    FILE* file = OpenDevicePath(path);
    if (file == nullptr)
        return 0;
    unsigned char raw[kHeaderSize];
    const bool headerRead = std::fread(raw, 1, kHeaderSize, file) == kHeaderSize;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fclose(file);
    if (!headerRead || raw[0] != 1 || raw[1] != 103)
        return 0;
    Header header;
    header.latMin = ReadDouble(raw + 79);
    header.latMax = ReadDouble(raw + 87);
    header.rows = ReadU16(raw + 95);
    header.lonMin = ReadDouble(raw + 97);
    header.lonMax = ReadDouble(raw + 105);
    header.columns = ReadU16(raw + 113);
    header.order = raw[115];
    header.heightReference = ReadU16(raw + 117);
    // The node spacing is the extent divided by rows - 1 and columns - 1, so a single row or
    // column would divide by zero.
    if (header.rows <= 1 || header.columns <= 1)
        return 0;
    // A 3 x 4 grid must be 4 * (12 + 30) = 168 bytes long: 119 of header, 48 of nodes and one more
    // byte. This also catches files cut short.
    if (length != 4L * (static_cast<long>(header.rows) * header.columns + 30))
        return 0;
    m_header = header;
    m_path = path;
    // Nodes, block and window belong to the file opened before and must go together with it.
    m_nodes.clear();
    m_nodesTried = false;
    m_loaded = 1;
    m_blockLoaded = 0;
    m_windowBuilt = 0;
    m_windowComplete = 0;
    // Sets the window size. Interpolate goes by the number of nodes in the window instead, so a
    // later change of m_order shows only once a new window is built.
    m_order = static_cast<int>(header.order);
    return 1;
}

// A grid across the 180-degree meridian has lonMax below lonMin. With bounds 170 and -170 degrees
// the upper one becomes 190, and a longitude of -175 becomes 185, which is inside.
bool CKRAVGeoidGrid::InsideArea(double latitude, double longitude) const {
    double lonMax = m_header.lonMax;
    if (lonMax < m_header.lonMin)
        lonMax += kTwoPi;
    if (longitude < m_header.lonMin)
        longitude += kTwoPi;
    return m_header.latMin < latitude && latitude < m_header.latMax && m_header.lonMin < longitude &&
           longitude < lonMax;
}

bool CKRAVGeoidGrid::HoldNodes() {
    if (m_nodesTried)
        return !m_nodes.empty();
    // Set before the attempt, so a grid that is too large or unreadable is not tried again for
    // each block.
    m_nodesTried = true;
    const size_t count = static_cast<size_t>(m_header.rows) * m_header.columns;
    if (count > m_maxHeldNodes)
        return false;
    FILE* file = OpenDevicePath(m_path);
    if (file == nullptr)
        return false;
    std::vector<unsigned char> raw(4 * count);
    const bool read = std::fseek(file, static_cast<long>(kHeaderSize), SEEK_SET) == 0 &&
                      std::fread(raw.data(), 1, raw.size(), file) == raw.size();
    std::fclose(file);
    if (!read)
        return false;
    // Filled only after the complete read: an empty m_nodes is the sign, here and in BlockNode,
    // that blocks come from the file.
    m_nodes.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const int value = ReadI32(raw.data() + 4 * k);
        m_nodes[k] = value == -1 ? MISSING : value;
    }
    return true;
}

// Hides from BuildWindow where the nodes are. m_block is indexed column first, m_nodes runs row by
// row from the north.
int CKRAVGeoidGrid::BlockNode(int i, int j) const {
    if (m_nodes.empty())
        return m_block[j][i];
    const int r = m_blockRow + i, c = m_blockColumn + j;
    const int rows = static_cast<int>(m_header.rows), columns = static_cast<int>(m_header.columns);
    if (r < 0 || r >= rows || c < 0 || c >= columns)
        return MISSING;
    return m_nodes[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)];
}

// Places a block of 10 x 10 nodes around the point and sets its edges, on which FitsBlock,
// BuildWindow and Interpolate rely. The flags are cleared first, since a new block makes the old
// window's positions meaningless and a failure must leave neither in use.
bool CKRAVGeoidGrid::LoadBlock(double latitude, double longitude) {
    m_blockLoaded = 0;
    m_windowBuilt = 0;
    m_windowComplete = 0;

    if (m_header.lonMin < -kLongitudeLimit)
        m_header.lonMin = -kLongitudeLimit;
    if (m_header.lonMax > kLongitudeLimit)
        m_header.lonMax = kLongitudeLimit;
    const double lonMin = m_header.lonMin;
    double lonMax = m_header.lonMax;
    if (lonMax < lonMin)
        lonMax += kTwoPi;
    if (longitude < lonMin)
        longitude += kTwoPi;
    const double latMin = m_header.latMin, latMax = m_header.latMax;
    if (!(latMin < latitude && latitude < latMax && lonMin < longitude && longitude < lonMax))
        return false;

    const int rows = static_cast<int>(m_header.rows), columns = static_cast<int>(m_header.columns);
    const double dLat = (latMax - latMin) / (rows - 1);
    const double dLon = (lonMax - lonMin) / (columns - 1);
    // Starts about five rows north of the point to leave room on all sides: at row position 20.4
    // the block covers rows 15 to 24. Near the southern edge it is moved back to end on the last
    // row. In a grid of fewer than 10 rows the start can be negative: with 6 rows and position 4.5
    // it is 6 - 10 = -4, and the rows outside count as missing.
    int r0 = static_cast<int>((latMax - latitude) / dLat - 5.0);
    if (r0 < 0)
        r0 = 0;
    else if (r0 + BLOCK > rows - 1)
        r0 = rows - BLOCK;
    int c0 = static_cast<int>((longitude - lonMin) / dLon - 5.0);
    if (c0 < 0)
        c0 = 0;
    else if (c0 + BLOCK > columns - 1)
        c0 = columns - BLOCK;
    m_north = latMax - r0 * dLat;
    // Ten nodes span nine steps; the other methods get the spacing back by dividing by 9.
    m_south = m_north - 9.0 * dLat;
    m_west = lonMin + c0 * dLon;
    m_east = m_west + 9.0 * dLon;
    m_blockRow = r0;
    m_blockColumn = c0;
    if (HoldNodes()) {
        m_blockLoaded = 1;
        return true;
    }

    // Nodes outside the grid, and those whose read fails below, keep this mark, so they only spoil
    // the windows that contain them.
    for (auto& column : m_block)
        for (int& value : column)
            value = MISSING;
    FILE* file = OpenDevicePath(m_path);
    if (file == nullptr)
        return false;
    for (int i = 0; i < BLOCK; ++i) {
        const int r = r0 + i;
        if (r < 0 || r >= rows)
            continue;
        for (int j = 0; j < BLOCK; ++j) {
            const int c = c0 + j;
            if (c < 0 || c >= columns)
                continue;
            unsigned char raw[4];
            const long offset = static_cast<long>(kHeaderSize) + 4L * (static_cast<long>(r) * columns + c);
            if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(raw, 1, 4, file) != 4)
                continue;
            const int value = ReadI32(raw);
            m_block[j][i] = value == -1 ? MISSING : value;
        }
    }
    std::fclose(file);
    m_blockLoaded = 1;
    return true;
}

// True when a window centred on the point stays within the block; w is 0, 0.5 or 1 step for
// windows of 2, 3 or 4 nodes. Near the grid's edge this can fail on every call, and BuildWindow
// then shifts the window inwards.
bool CKRAVGeoidGrid::FitsBlock(double latitude, double longitude) const {
    const int n = WindowSize();
    const double w = n / 2.0 - 1.0;
    const double dLat = (m_north - m_south) / 9.0, dLon = (m_east - m_west) / 9.0;
    return longitude - w * dLon >= m_west && latitude - w * dLat >= m_south && longitude + w * dLon <= m_east &&
           latitude + w * dLat <= m_north;
}

// The window serves while the point is within half a step of its centre: the whole cell for 2 x 2
// nodes, the surroundings of the middle node for 3 x 3, the middle cell for 4 x 4.
bool CKRAVGeoidGrid::FitsWindow(double latitude, double longitude) const {
    if (m_windowCount == 0)
        return false;
    const Node& first = m_window[0];
    const Node& last = m_window[m_windowCount - 1];
    const double dLat = (m_north - m_south) / 9.0, dLon = (m_east - m_west) / 9.0;
    const double centreLatitude = (first.latitude + last.latitude) / 2.0;
    const double centreLongitude = (first.longitude + last.longitude) / 2.0;
    return std::fabs(longitude - centreLongitude) <= dLon / 2.0 && std::fabs(latitude - centreLatitude) <= dLat / 2.0;
}

bool CKRAVGeoidGrid::BuildWindow(double latitude, double longitude) {
    m_windowBuilt = 0;
    m_windowComplete = 0;
    m_windowCount = 0;
    const int n = WindowSize();
    const double dLat = (m_north - m_south) / 9.0, dLon = (m_east - m_west) / 9.0;
    // Rounds to the window start that centres best. With n = 4 and the point 5.4 rows from the
    // north, 5.4 - 1.5 + 0.5 = 4.4 gives rows 4 to 7, the point between the middle two.
    int i0 = static_cast<int>((m_north - (latitude + (n - 1) * dLat / 2.0)) / dLat + 0.5);
    int j0 = static_cast<int>((longitude - (n - 1) * dLon / 2.0 - m_west) / dLon + 0.5);
    i0 = i0 > BLOCK - n ? BLOCK - n : (i0 < 0 ? 0 : i0);
    j0 = j0 > BLOCK - n ? BLOCK - n : (j0 < 0 ? 0 : j0);
    for (int i = i0; i < i0 + n; ++i) {
        for (int j = j0; j < j0 + n; ++j) {
            const int value = BlockNode(i, j);
            // One missing node refuses the whole window, and with it the height; m_windowBuilt
            // stays 0.
            if (value == MISSING)
                return false;
            // Row by row from the northwest corner; Interpolate picks its nodes by this order.
            m_window[m_windowCount++] = Node{m_north - i * dLat, m_west + j * dLon, value};
        }
    }
    m_windowBuilt = 1;
    m_windowComplete = 1;
    return true;
}

bool CKRAVGeoidGrid::Interpolate(double latitude, double longitude, int& height) const {
    const double dLat = (m_north - m_south) / 9.0, dLon = (m_east - m_west) / 9.0;
    const Node* w = m_window;
    if (m_windowCount == 4) {
        // In double: the difference of two extreme node heights overflows an int.
        const double h0 = w[0].height, h1 = w[1].height, h2 = w[2].height, h3 = w[3].height;
        // Nodes 0 and 1 are the northern pair, 2 and 3 the southern. Interpolates along the west
        // and east sides first, then between them.
        const double west = h0 + (latitude - w[0].latitude) * (h2 - h0) / (w[2].latitude - w[0].latitude);
        const double east = h1 + (latitude - w[1].latitude) * (h3 - h1) / (w[3].latitude - w[1].latitude);
        // Rounded, not cut towards zero: at a node the sum lands a hair below the node's own height,
        // and cutting would give a millimetre less than the file holds.
        return ToMillimetres(west + (longitude - w[0].longitude) * (east - west) / (w[3].longitude - w[0].longitude),
                             height);
    }
    if (m_windowCount == 9) {
        // Steps east of the western column and south of the northern row, matching the positions
        // 0, 1, 2 that Quadratic expects.
        const double x = (longitude - w[0].longitude) / dLon;
        const double y = (w[0].latitude - latitude) / dLat;
        double rows[3];
        for (int r = 0; r < 3; ++r)
            rows[r] = Quadratic(w[3 * r].height, w[3 * r + 1].height, w[3 * r + 2].height, x);
        return ToMillimetres(Quadratic(rows[0], rows[1], rows[2], y), height);
    }
    // Cubic spline over 4 x 4 nodes, heights in metres, rows taken from south to north.
    const double t = (longitude - w[0].longitude) / dLon + 1.0;
    const double southLatitude = w[12].latitude;
    const double u = (latitude - southLatitude) / dLat + 1.0;
    double rowValues[4];
    for (int r = 0; r < 4; ++r) {
        // Window rows run from the north, but the spline position u counts from the south, so row
        // 3 goes first.
        const int row = 3 - r;
        double heights[4];
        for (int c = 0; c < 4; ++c)
            heights[c] = w[4 * row + c].height * 0.001;
        rowValues[r] = krav::NaturalSpline(heights, 4, t);
    }
    return ToMillimetres(krav::NaturalSpline(rowValues, 4, u) * 1000.0, height);
}

int CKRAVGeoidGrid::Height(double latitude, double longitude, int& height) {
    if (!m_loaded)
        return 0;
    // The strict area test of a block load holds for every point, not only for those that happen
    // to need a new block: a point on the grid's edge never gets a height.
    if (m_blockLoaded && !InsideArea(latitude, longitude))
        return 0;
    if (!m_blockLoaded || !FitsBlock(latitude, longitude)) {
        if (!LoadBlock(latitude, longitude))
            return 0;
    }
    // Block and window longitudes count upwards from lonMin and may pass pi, so the point must be
    // put on the same turn. This follows LoadBlock, which may have changed lonMin.
    if (longitude < m_header.lonMin)
        longitude += kTwoPi;
    if (!m_windowBuilt || !FitsWindow(latitude, longitude)) {
        if (!BuildWindow(latitude, longitude))
            return 0;
    }
    if (!m_windowComplete)
        return 0;
    return Interpolate(latitude, longitude, height) ? 1 : 0;
}
