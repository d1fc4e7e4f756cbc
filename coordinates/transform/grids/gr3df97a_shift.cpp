/*
 * Shifts geocentric coordinates by translations interpolated from a grid file. GR3DF97AShift turns
 * a point into latitude and longitude with Gr3df97aGeodetic, asks the grid for the three
 * translations there, and adds or subtracts them. Load must have accepted the file first, since it
 * supplies the bounds and node counts the lookup works with. The output coordinates stay untouched
 * when a conversion answers 0.
 */
#include "coordinates/transform/grids/gr3df97a_shift.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kLongitudeLimit = 3.141592653589;
constexpr double kA = 6378137.0;
constexpr double kF = 0.003352810681182319;
} // namespace

int CKRAVGR3D97AGridFile::Load(const std::wstring& path) {
    Close();
    // The reader is opened directly because the base class's Open wants the node counts, which are
    // known only once the header is read.
    if (path.empty() || !m_reader.Open(path))
        return 0;
    const std::int64_t length = m_reader.Length();
    if (length <= kHeaderSize - 1 || !m_reader.ReadAt(0, m_header, kHeaderSize)) {
        Close();
        return 0;
    }
    m_phiMin = krav::LittleDouble(m_header + 79);
    m_phiMax = krav::LittleDouble(m_header + 87);
    const int rows = krav::LittleUInt16(m_header + 95);
    m_lambdaMin = std::max(krav::LittleDouble(m_header + 97), -kLongitudeLimit);
    m_lambdaMax = std::min(krav::LittleDouble(m_header + 105), kLongitudeLimit);
    const int columns = krav::LittleUInt16(m_header + 113);
    // The length must be one byte more than header and nodes together: a 2 by 2 grid needs 120 +
    // 48 = 168 bytes. 12LL keeps the product in 64 bits, and two rows and columns at least keep
    // Interpolate from dividing by zero.
    const bool valid = m_header[0] == 1 && m_header[1] == 100 && rows >= 2 && columns >= 2 &&
                       length == 120 + 12LL * rows * columns && std::isfinite(m_phiMin) && std::isfinite(m_phiMax) &&
                       std::isfinite(m_lambdaMin) && std::isfinite(m_lambdaMax) && m_phiMax > m_phiMin &&
                       m_lambdaMax > m_lambdaMin;
    if (!valid) {
        Close();
        return 0;
    }
    m_rows = rows;
    m_columns = columns;
    m_dataOffset = kHeaderSize;
    return 1;
}

int CKRAVGR3D97AGridFile::Interpolate(double latitude, double longitude, double& tx, double& ty, double& tz) {
    if (!IsOpen() ||
        !(latitude >= m_phiMin && latitude < m_phiMax && longitude >= m_lambdaMin && longitude < m_lambdaMax))
        return 0;
    const double dPhi = (m_phiMax - m_phiMin) / (m_rows - 1);
    const double dLambda = (m_lambdaMax - m_lambdaMin) / (m_columns - 1);
    const int I = static_cast<int>((latitude - m_phiMin) / dPhi);
    const int W = m_rows - 1 - I;
    const int V = static_cast<int>((longitude - m_lambdaMin) / dLambda);
    unsigned char a[kNodeSize], b[kNodeSize], c[kNodeSize], d[kNodeSize];
    // Each node is copied out, because a later GetNode may reload the window that held an earlier
    // one.
    if (!GetNode(W, V, a) || !GetNode(W - 1, V, b) || !GetNode(W, V + 1, c) || !GetNode(W - 1, V + 1, d))
        return 0;
    const double fx = (longitude - (m_lambdaMin + V * dLambda)) / dLambda;
    const double fy = (latitude - (m_phiMax - W * dPhi)) / dPhi;
    double* out[3] = {&tx, &ty, &tz};
    for (int k = 0; k < 3; ++k) {
        const double A = krav::LittleInt32(a + 4 * k), B = krav::LittleInt32(b + 4 * k);
        const double C = krav::LittleInt32(c + 4 * k), D = krav::LittleInt32(d + 4 * k);
        *out[k] = (((1.0 - fx) * A + fx * C) * (1.0 - fy) + ((1.0 - fx) * B + fx * D) * fy) * 0.001;
    }
    return 1;
}

namespace krav {
void Gr3df97aGeodetic(double x, double y, double z, double& latitude, double& longitude, double& height) {
    const double e2 = kF * (2.0 - kF);
    longitude = std::atan2(y, x);
    const double p2 = x * x + y * y;
    // Within half a millimetre of the equatorial plane the latitude is taken as 0, since t / s
    // below would become 0 / 0 at z = 0.
    if (std::fabs(z) <= 0.0005) {
        latitude = 0.0;
        height = std::sqrt(p2) - kA;
        return;
    }
    double t = z;
    // The iteration converges geometrically; the cap only stops a non-finite input from spinning.
    for (int pass = 0; pass < 100; ++pass) {
        const double s = t / std::sqrt(t * t + p2);
        // t is z raised by e2 times the normal radius times the sine of the latitude, so each pass
        // refines the sine from t and then t from the sine.
        const double next = z + kA * e2 * s / std::sqrt(1.0 - e2 * s * s);
        const bool settled = std::fabs(next - t) < 0.0005;
        t = next;
        if (settled)
            break;
    }
    const double s = t / std::sqrt(t * t + p2);
    latitude = std::atan2(s, std::sqrt(1.0 - s * s));
    height = t / s - kA / std::sqrt(1.0 - e2 * s * s);
}
} // namespace krav

int GR3DF97AShift::Open(const std::wstring& path) {
    m_path = path;
    m_open = m_grid.Load(path);
    return m_open;
}

int GR3DF97AShift::LocalToWGS84(double x, double y, double z, double& ox, double& oy, double& oz) const {
    double latitude, longitude, height, tx, ty, tz;
    // The fixed offsets only bring the point near enough to WGS 84 to look up the grid; the
    // interpolated translation is added to the original coordinates, not to these.
    krav::Gr3df97aGeodetic(x - 168.0, y - 60.0, z + 320.0, latitude, longitude, height);
    if (!m_open || !m_grid.Interpolate(latitude, longitude, tx, ty, tz))
        return 0;
    ox = x + tx;
    oy = y + ty;
    oz = z + tz;
    return 1;
}

int GR3DF97AShift::WGS84ToLocal(double x, double y, double z, double& ox, double& oy, double& oz) const {
    double latitude, longitude, height, tx, ty, tz;
    krav::Gr3df97aGeodetic(x, y, z, latitude, longitude, height);
    if (!m_open || !m_grid.Interpolate(latitude, longitude, tx, ty, tz))
        return 0;
    ox = x - tx;
    oy = y - ty;
    oz = z - tz;
    return 1;
}
