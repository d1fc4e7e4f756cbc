#include "coordinates/transform/grids/rou_grid_file.h"

#include "coordinates/transform/grids/grid_reader.h"

#include <cmath>
#include <cstring>

namespace {
constexpr int kHeaderBytes = 48;

// The 999 mark of a node without data; a node that is no finite number holds none either, and
// would make every point of its stencil NaN or infinite.
bool NoData(double value) {
    return !std::isfinite(value) || std::trunc(value) == 999.0;
}
} // namespace

double BicubicInterpolator::Interpolate(const double monomials[16], double values[16]) {
    // f(i, j): node at column offset i and row offset j from the cell's lower-left node.
    auto f = [values](int i, int j) { return values[(j + 1) * 4 + (i + 1)]; };
    double F[2][2], Fu[2][2], Fv[2][2], Fuv[2][2]; // [i][j] corners
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            F[i][j] = f(i, j);
            Fu[i][j] = i == 0 ? (-3.0 * f(0, j) + 4.0 * f(1, j) - f(2, j)) / 2.0
                              : (3.0 * f(1, j) - 4.0 * f(0, j) + f(-1, j)) / 2.0;
            Fv[i][j] = j == 0 ? (-3.0 * f(i, 0) + 4.0 * f(i, 1) - f(i, 2)) / 2.0
                              : (3.0 * f(i, 1) - 4.0 * f(i, 0) + f(i, -1)) / 2.0;
            Fuv[i][j] = (f(i + 1, j + 1) - f(i + 1, j - 1) - f(i - 1, j + 1) + f(i - 1, j - 1)) / 4.0;
        }
    // Hermite form: p(u, v) = sum over the corners of H_a(u) H_b(v) with the cubic Hermite basis
    // written as polynomial coefficients (h00, h01, h10, h11 of degree 0 .. 3).
    static const double kValueAt0[4] = {1, 0, -3, 2};
    static const double kValueAt1[4] = {0, 0, 3, -2};
    static const double kSlopeAt0[4] = {0, 1, -2, 1};
    static const double kSlopeAt1[4] = {0, 0, -1, 1};
    const double* value[2] = {kValueAt0, kValueAt1};
    const double* slope[2] = {kSlopeAt0, kSlopeAt1};
    double a[16] = {0};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int m = 0; m < 4; ++m)
                for (int n = 0; n < 4; ++n)
                    a[m + 4 * n] += value[i][m] * value[j][n] * F[i][j] + slope[i][m] * value[j][n] * Fu[i][j] +
                                    value[i][m] * slope[j][n] * Fv[i][j] + slope[i][m] * slope[j][n] * Fuv[i][j];
    m_value = 0.0;
    for (int k = 0; k < 16; ++k) {
        values[k] = a[k];
        m_value += a[k] * monomials[k];
    }
    return m_value;
}

double Helmert2D::Transform(double x, double y) {
    const double m = 1.0 + m_scale * 1e-6;
    const double rho = m_rotation * 4.84813681109536e-06;
    m_x = m_tx + m * (std::cos(rho) * x - std::sin(rho) * y);
    m_y = m_ty + m * (std::sin(rho) * x + std::cos(rho) * y);
    return m_x;
}

void RouGridFile::Reset() {
    std::memset(m_nodes, 0, sizeof m_nodes);
    std::memset(m_monomials, 0, sizeof m_monomials);
    m_value = m_shiftX = m_shiftY = 0.0;
}

void RouGridFile::Close() {
    m_data.clear();
    m_data.shrink_to_fit();
    m_held = false;
}

void RouGridFile::OpenInMemory(const std::wstring& path) {
    Close();
    m_path = path;
    m_held = krav::ReadWholeDeviceFile(path, m_data);
    if (!m_held)
        m_data.clear();
}

int RouGridFile::Open(std::wstring path) {
    OpenInMemory(path);
    return m_held ? 1 : 0;
}

bool RouGridFile::Stencil(double x, double y, int& columns) {
    if (!m_held || m_data.size() < kHeaderBytes)
        return false;
    const auto* h = reinterpret_cast<const unsigned char*>(m_data.data());
    const double xMin = krav::LittleDouble(h), xMax = krav::LittleDouble(h + 8);
    const double yMin = krav::LittleDouble(h + 16), yMax = krav::LittleDouble(h + 24);
    const double dx = krav::LittleDouble(h + 32), dy = krav::LittleDouble(h + 40);
    if (!(dx > 0.0) || !(dy > 0.0))
        return false;
    if (!(xMin + dx < x && x < xMax - dx && yMin + dy < y && y < yMax - dy))
        return false;
    const double columnCount = std::floor((xMax - xMin) / dx + 1.5);
    // A damaged header can give so many rows that node numbers leave the 32-bit range: such a
    // grid has no stencil (a short file is refused node by node, where its data ends).
    const double rowCount = std::floor((yMax - yMin) / dy + 1.5);
    if (!(columnCount >= 4.0 && columnCount < 1e8) || !(rowCount * columnCount < 2e9))
        return false;
    columns = static_cast<int>(columnCount);
    const int c = static_cast<int>((x - xMin) / dx), r = static_cast<int>((y - yMin) / dy);
    const double u = (x - (xMin + c * dx)) / dx, v = (y - (yMin + r * dy)) / dy;
    for (int k = 1; k <= 16; ++k) {
        const int row = r - 1 + (k - 1) / 4, column = c - 1 + (k - 1) % 4;
        m_nodes[k - 1] = column + columns * row + 1;
    }
    const double us[4] = {1.0, u, u * u, u * u * u}, vs[4] = {1.0, v, v * v, v * v * v};
    for (int n = 0; n < 4; ++n)
        for (int m = 0; m < 4; ++m)
            m_monomials[m + 4 * n] = us[m] * vs[n];
    return true;
}

bool RouGridFile::NodeValue(int node, int valuesPerNode, int which, double& value) const {
    const long long offset = kHeaderBytes + 8LL * (static_cast<long long>(node - 1) * valuesPerNode + which);
    if (node < 1 || offset + 8 > static_cast<long long>(m_data.size()))
        return false;
    value = krav::LittleDouble(reinterpret_cast<const unsigned char*>(m_data.data()) + offset);
    return true;
}

int RouGridFile::InterpolateValue(double y, double x) {
    m_value = 0.0;
    int columns;
    if (!Stencil(x, y, columns))
        return 0;
    double values[16];
    for (int k = 0; k < 16; ++k)
        if (!NodeValue(m_nodes[k], 1, 0, values[k]) || NoData(values[k]))
            return 0;
    BicubicInterpolator bicubic;
    const double value = bicubic.Interpolate(m_monomials, values);
    // Nodes near the largest double overflow the patch: that is no value.
    if (!std::isfinite(value))
        return 0;
    m_value = value;
    return 1;
}

int RouGridFile::InterpolateShift(double x, double y) {
    m_shiftX = m_shiftY = 0.0;
    int columns;
    if (!Stencil(x, y, columns))
        return 0;
    double first[16], second[16];
    for (int k = 0; k < 16; ++k)
        if (!NodeValue(m_nodes[k], 2, 0, first[k]) || !NodeValue(m_nodes[k], 2, 1, second[k]) || NoData(first[k]) ||
            NoData(second[k]))
            return 0;
    BicubicInterpolator bicubic;
    const double sx = bicubic.Interpolate(m_monomials, first);
    const double sy = bicubic.Interpolate(m_monomials, second);
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return 0;
    m_shiftX = sx;
    m_shiftY = sy;
    return 1;
}
