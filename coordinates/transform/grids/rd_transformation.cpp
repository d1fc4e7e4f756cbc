/*
 * Converts ETRS89 geocentric coordinates to Dutch RD metres and back, one stage per method, with
 * the caller chaining the stages. Forward, the order is ToBessel, GeocentricToBesselGeographic,
 * BesselGeographicToRD, ApplyCorrection; backward it is RemoveCorrection, RDToBesselGeographic,
 * BesselGeographicToGeocentric, FromBessel. The backward chain passes latitude and longitude on
 * the Gauss sphere between its two middle stages, so those two belong together. Only the
 * correction stages read the grids and so need Open first; the others work from constants and the
 * chosen parameter set.
 */
#include "coordinates/transform/grids/rd_transformation.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kA = 6377397.155;
constexpr double kE2 = 0.006674372231802;
// Equals 1 - kE2 written out, so the two must change together.
constexpr double kOneMinusE2 = 0.993325627768198;
// Projection origin in decimal degrees: 52 deg 9' 22.178" north, and below it 5 deg 23' 15.5"
// east.
constexpr double kPhi0 = 52.15616055555555;
constexpr double kLambda0 = 5.3876388888888895;
// Twice the scale factor at the origin, 2 * 0.9999079, as the stereographic radius formula needs
// it.
constexpr double kTwoK = 1.9998158;
constexpr double kX0 = 155000.0, kY0 = 463000.0;

struct Sphere {
    // n is the ratio of longitude differences on the sphere to those on the ellipsoid, slightly
    // above 1. R is the sphere's radius in metres, the geometric mean of the two principal radii
    // of curvature at the origin.
    double n, R, phi0Sphere; // phi0Sphere in degrees
};

const Sphere& SphereConstants() {
    // Computed on the first call and shared afterwards; initialisation of a local static is
    // thread-safe.
    static const Sphere sphere = [] {
        const double phi0 = kPhi0 * kDeg;
        const double s = std::sin(phi0);
        const double W0 = std::sqrt(1.0 - kE2 * s * s);
        const double N0 = kA / W0;
        const double M0 = N0 * kOneMinusE2 / (W0 * W0);
        // The origin's latitude on the sphere comes out about 0.035 degrees below kPhi0, so the
        // two must not be interchanged.
        const double phi0Sphere = std::atan(std::sqrt(M0 / N0) * std::tan(phi0));
        return Sphere{s / std::sin(phi0Sphere), std::sqrt(M0 * N0), phi0Sphere / kDeg};
    }();
    return sphere;
}

// dphi'/dphi and its inverse, latitudes in degrees.
double TowardSphere(double phi, double phiSphere) {
    const double s = std::sin(phi * kDeg);
    // Condition for a conformal mapping: a small step along the meridian is scaled as much as one
    // along the parallel.
    return SphereConstants().n * kOneMinusE2 * std::cos(phiSphere * kDeg) /
           ((1.0 - kE2 * s * s) * std::cos(phi * kDeg));
}

// Reciprocal of TowardSphere with the arguments swapped, because Integrate passes the independent
// latitude first and the integrated one second.
double TowardEllipsoid(double phiSphere, double phi) {
    const double s = std::sin(phi * kDeg);
    return (1.0 - kE2 * s * s) * std::cos(phi * kDeg) /
           (SphereConstants().n * kOneMinusE2 * std::cos(phiSphere * kDeg));
}

// Two-stage predictor-corrector from (start, value) to the target of the independent latitude.
template <class Slope> double Integrate(double start, double value, double target, Slope slope) {
    const double delta = target - start;
    // The added 1 gives at least one step, so h never divides by zero, and keeps each step under
    // 0.001 degrees. A delta of 0.5 takes 501 steps; a delta of 0 takes one step of length 0 and
    // returns the starting value.
    const int m = static_cast<int>(std::fabs(delta) * 1000.0 + 1.0);
    // Carries the sign of delta, so the same loop runs north or south.
    const double h = delta / m;
    double t = start;
    for (int k = 0; k < m; ++k) {
        const double k1 = h * slope(t, value);
        const double k2 = h * slope(t + h, value + k1);
        value += (k1 + k2) / 2.0;
        t += h;
    }
    return value;
}

struct RotationSet {
    // Translations in metres, rotations in radians, scale as a difference from 1, then the pivot
    // the rotation turns about. The tables below are filled by position, so the order of the
    // fields matters.
    double tx, ty, tz, rx, ry, rz, s, xp, yp, zp;
};
const RotationSet kSetA = {-593.0297,   -26.0038,    -478.7534,          -1.9725e-06,       1.7004e-06,
                           -9.0677e-06, -4.0812e-06, 3904046.1779176863, 368161.3172488123, 5013449.058492561};
// Set A with every sign reversed and the pivot moved by the translation: 3904046.1779 - 593.0297 =
// 3903453.1482. Negated small angles and scale undo the forward step up to second-order terms, so
// a change to one table needs the matching change here.
const RotationSet kSetAInverse = {593.0297,   26.0038,    478.7534,           1.9725e-06,        -1.7004e-06,
                                  9.0677e-06, 4.0812e-06, 3903453.1482176865, 368135.3134488123, 5012970.305092561};
const RotationSet kSetB = {-593.0248,   -25.9984,    -478.7459,   -1.9342e-06, 1.6677e-06,
                           -9.1019e-06, -4.0725e-06, 3904046.173, 368161.3118, 5013449.051};
const RotationSet kSetBInverse = {593.0248,   25.9984,    478.7459,     1.9342e-06,  -1.6677e-06,
                                  9.1019e-06, 4.0725e-06, 3903453.1482, 368135.3134, 5012970.3051};

// Works on offsets from the pivot, so rotation and scale leave the pivot itself to be moved by the
// translation alone. Inputs are taken by value, so the outputs may be the caller's own input
// variables.
void Rotate(const RotationSet& p, double x, double y, double z, double& ox, double& oy, double& oz) {
    const double cx = std::cos(p.rx), sx = std::sin(p.rx), cy = std::cos(p.ry), sy = std::sin(p.ry);
    const double cz = std::cos(p.rz), sz = std::sin(p.rz);
    const double k = 1.0 + p.s;
    const double dX = x - p.xp, dY = y - p.yp, dZ = z - p.zp;
    ox = p.xp + p.tx + k * (cy * cz * dX + (sx * sy * cz + cx * sz) * dY + (sx * sz - cx * sy * cz) * dZ);
    oy = p.yp + p.ty + k * (-cy * sz * dX + (cx * cz - sx * sy * sz) * dY + (cx * sy * sz + sx * cz) * dZ);
    oz = p.zp + p.tz + k * (sy * dX - sx * cy * dY + cx * cy * dZ);
}

// The bounds are exclusive, and a NaN fails the comparisons, so it counts as outside.
bool InRdArea(double x, double y) {
    return -7000.0 < x && x < 300000.0 && 289000.0 < y && y < 629000.0;
}

// Cubic convolution weights (parameter -0.5) of offsets -1 .. 2 for a fraction t.
void Weights(double t, double w[4]) {
    // The four weights sum to 1 for any t. At t = 0 they are 0, 1, 0, 0, which reproduces the node
    // itself; at t = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
    const double t2 = t * t, t3 = t2 * t;
    w[0] = -0.5 * t3 + t2 - 0.5 * t;
    w[1] = 1.5 * t3 - 2.5 * t2 + 1.0;
    w[2] = -1.5 * t3 + 2.0 * t2 + 0.5 * t;
    w[3] = 0.5 * t3 - 0.5 * t2;
}

} // namespace

int RDCorrectionGridFile::Open(const std::wstring& path) {
    if (!CKRAVGridFile::Open(path, kRows, kColumns, kDataOffset))
        return 0;
    // 56 + 4 * 343 * 310 = 425376 bytes are needed; a longer file is accepted.
    if (m_reader.Length() < kDataOffset + 4LL * kRows * kColumns) {
        Close();
        return 0;
    }
    return 1;
}

bool RDCorrectionGridFile::Value(int row, int column, double& value) {
    unsigned char bytes[4];
    if (!GetNode(row, column, bytes))
        return false;
    // Assigned only after a successful read, so a failure leaves the caller's value as it was.
    value = krav::LittleFloat(bytes);
    return true;
}

RDTransformation::~RDTransformation() {
    m_xGrid.Close();
    m_yGrid.Close();
}

int RDTransformation::Open(const std::wstring& xGrid, const std::wstring& yGrid) {
    // The Y grid is tried only once the X grid has opened.
    m_open = m_xGrid.Open(xGrid) && m_yGrid.Open(yGrid) ? 1 : 0;
    return m_open;
}

int RDTransformation::ToBessel(double x, double y, double z, double& ox, double& oy, double& oz) {
    if (m_set == SET_L) {
        // Small-angle form of Rotate: sines become the angles, cosines become 1 and products of
        // small terms are dropped.
        const double dX = x - 3904046.180, dY = y - 368161.313, dZ = z - 5013449.047;
        ox = x - 593.032 - 4.0772e-06 * dX - 9.0587e-06 * dY - 1.7439e-06 * dZ;
        oy = y - 26.000 + 9.0587e-06 * dX - 4.0772e-06 * dY - 1.9848e-06 * dZ;
        oz = z - 478.741 + 1.7439e-06 * dX + 1.9848e-06 * dY - 4.0772e-06 * dZ;
    } else {
        Rotate(m_set == SET_A ? kSetA : kSetB, x, y, z, ox, oy, oz);
    }
    return 1;
}

int RDTransformation::FromBessel(double x, double y, double z, double& ox, double& oy, double& oz) {
    if (m_set == SET_L) {
        // The forward pivot after its translation, for example 3904046.180 - 593.032 =
        // 3903453.148.
        const double dX = x - 3903453.148, dY = y - 368135.313, dZ = z - 5012970.306;
        ox = x + 593.032 + 4.0772e-06 * dX + 9.0587e-06 * dY + 1.7439e-06 * dZ;
        oy = y + 26.000 - 9.0587e-06 * dX + 4.0772e-06 * dY + 1.9848e-06 * dZ;
        oz = z + 478.741 - 1.7439e-06 * dX - 1.9848e-06 * dY + 4.0772e-06 * dZ;
    } else {
        Rotate(m_set == SET_A ? kSetAInverse : kSetBInverse, x, y, z, ox, oy, oz);
    }
    return 1;
}

int RDTransformation::GeocentricToBesselGeographic(double x, double y, double z, double& latitude, double& longitude,
                                                   double& height, double a, double f) {
    const double b = a * (1.0 - f);
    const double e2 = 1.0 - b * b / (a * a);
    const double p = std::sqrt(x * x + y * y);
    // Starts from the geocentric latitude; atan2 also copes with p = 0 on the axis.
    double phi = std::atan2(z, p);
    double N = a;
    // Converges in a handful of steps; the cap only stops a non-finite input from spinning.
    for (int step = 0; step < 100; ++step) {
        const double s = std::sin(phi);
        N = a / std::sqrt(1.0 - e2 * s * s);
        const double next = std::atan2(z + e2 * N * s, p);
        // Compared before phi is overwritten; 1e-10 degrees is about 0.01 mm on the ground.
        const bool settled = std::fabs(next - phi) <= 1e-10 * kDeg;
        phi = next;
        if (settled)
            break;
    }
    const double s = std::sin(phi);
    // N from the loop belongs to the previous latitude, so it is recomputed for the final one
    // before the height uses it.
    N = a / std::sqrt(1.0 - e2 * s * s);
    latitude = phi / kDeg;
    longitude = std::atan2(y, x) / kDeg;
    height = p / std::cos(phi) - N;
    return 1;
}

double RDTransformation::SphereLatitude(double latitude) {
    // Starts at the origin, where both latitudes are known, so the work grows with distance from
    // it, by roughly 1000 steps per degree.
    return Integrate(kPhi0, SphereConstants().phi0Sphere, latitude, TowardSphere);
}

double RDTransformation::EllipsoidLatitude(double sphereLatitude) {
    return Integrate(SphereConstants().phi0Sphere, kPhi0, sphereLatitude, TowardEllipsoid);
}

int RDTransformation::BesselGeographicToRD(double latitude, double longitude, double& x, double& y) {
    const Sphere& sphere = SphereConstants();
    const double phiS = SphereLatitude(latitude) * kDeg;
    const double lambdaS = (kLambda0 + sphere.n * (longitude - kLambda0)) * kDeg;
    const double phi0S = sphere.phi0Sphere * kDeg;
    const double dLambda = lambdaS - kLambda0 * kDeg;
    double alpha, psi;
    if (dLambda == 0.0) {
        // Azimuths run clockwise from north, so a point due south gets pi. At the origin itself
        // psi is 0 and the azimuth has no effect.
        alpha = phiS >= phi0S ? 0.0 : kPi;
        psi = std::fabs(phiS - phi0S);
    } else {
        alpha = std::atan2(std::sin(dLambda), std::cos(phi0S) * std::tan(phiS) - std::sin(phi0S) * std::cos(dLambda));
        // Haversine form: sound for the short distances of the RD area.
        const double sHalfPhi = std::sin((phiS - phi0S) / 2.0), sHalfLambda = std::sin(dLambda / 2.0);
        const double h = sHalfPhi * sHalfPhi + std::cos(phiS) * std::cos(phi0S) * sHalfLambda * sHalfLambda;
        // The cap keeps a rounding excess over 1 from turning asin into NaN.
        psi = 2.0 * std::asin(std::sqrt(std::fmin(1.0, h)));
    }
    const double r = kTwoK * sphere.R * std::tan(psi / 2.0);
    const double rx = kX0 + r * std::sin(alpha), ry = kY0 + r * std::cos(alpha);
    // Tested on local results, so x and y stay unchanged when the point is refused.
    if (!InRdArea(rx, ry))
        return 0;
    x = rx;
    y = ry;
    return 1;
}

int RDTransformation::RDToBesselGeographic(double x, double y, double& sphereLatitude, double& sphereLongitude) {
    const Sphere& sphere = SphereConstants();
    const double dx = x - kX0, dy = y - kY0;
    // The arguments are dx, dy rather than dy, dx because the azimuth is measured from north.
    const double alphaDeg = dx == 0.0 && dy == 0.0 ? 0.0 : std::atan2(dx, dy) / kDeg;
    // Inverts r = kTwoK * R * tan(psi / 2) from BesselGeographicToRD.
    const double psi = 2.0 * std::atan(std::sqrt(dx * dx + dy * dy) / (kTwoK * sphere.R));
    const double phi0S = sphere.phi0Sphere * kDeg;
    double alpha = alphaDeg * kDeg;
    // At the origin tan(psi) is 0 and cannot serve as a divisor, so the central meridian is taken
    // directly.
    const double lambdaS = psi == 0.0
                               ? kLambda0 * kDeg
                               : kLambda0 * kDeg + std::atan2(std::sin(alpha), std::cos(phi0S) / std::tan(psi) -
                                                                                   std::sin(phi0S) * std::cos(alpha));
    double phiS;
    // On the central meridian the general formula would divide by a vanishing tan(alpha). There
    // cos(alpha) is 1 or -1, so psi is simply added to or subtracted from the origin's latitude.
    if (alphaDeg == 0.0 || alphaDeg == 180.0 || alphaDeg == -180.0) {
        phiS = phi0S + psi * std::cos(alpha);
    } else {
        if (std::fabs(alphaDeg) == 90.0)
            alpha = (alphaDeg + 1e-15) * kDeg;
        const double dLambda = lambdaS - kLambda0 * kDeg;
        phiS = std::atan2(std::sin(dLambda) / std::tan(alpha) + std::sin(phi0S) * std::cos(dLambda), std::cos(phi0S));
    }
    sphereLatitude = phiS / kDeg;
    // Still a sphere longitude; the division by n follows in BesselGeographicToGeocentric.
    sphereLongitude = lambdaS / kDeg;
    return 1;
}

int RDTransformation::BesselGeographicToGeocentric(double sphereLatitude, double sphereLongitude, double height,
                                                   double& x, double& y, double& z) {
    const double phi = EllipsoidLatitude(sphereLatitude) * kDeg;
    const double lambda = (kLambda0 + (sphereLongitude - kLambda0) / SphereConstants().n) * kDeg;
    const double s = std::sin(phi);
    const double N = kA / std::sqrt(1.0 - kE2 * s * s);
    x = (N + height) * std::cos(phi) * std::cos(lambda);
    y = (N + height) * std::cos(phi) * std::sin(lambda);
    z = (N * kOneMinusE2 + height) * s;
    return 1;
}

bool RDTransformation::CorrectionAt(double x, double y, bool checkData, double& dx, double& dy) {
    // Bounds the coordinates before the casts to int below, which are undefined for NaN or values
    // out of range.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7)
        return false;
    // Column 0 lies at x = -8000 and row 0 at y = 288000, with nodes 1000 m apart. For x = 155250,
    // y = 463000 this gives C = 163, R = 175, fx = 0.25 and fy = 0.
    const int C = static_cast<int>(std::trunc(std::trunc(x + 8000.0) / 1000.0));
    const int R = static_cast<int>(std::trunc((y - 288000.0) / 1000.0));
    const double gx = (x + 8000.0) / 1000.0;
    const double fx = gx - std::floor(gx);
    // The 288000 offset can be left out because it is a whole number of cells and does not alter
    // the fraction.
    const double fy = y / 1000.0 - std::floor(y / 1000.0);
    double wx[4], wy[4];
    Weights(fx, wx);
    Weights(fy, wy);
    dx = dy = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double vx, vy;
            // All 16 nodes must be readable, even those whose weight is 0. On failure dx and dy
            // may hold partial sums, which both callers discard.
            if (!m_xGrid.Value(R - 1 + i, C - 1 + j, vx) || !m_yGrid.Value(R - 1 + i, C - 1 + j, vy))
                return false;
            // A node that is no finite number would make the correction NaN or infinite.
            if (!std::isfinite(vx) || !std::isfinite(vy) || (checkData && (vx > 1e38 || vy > 1e38)))
                return false;
            dx += wy[i] * wx[j] * vx;
            dy += wy[i] * wx[j] * vy;
        }
    return true;
}

int RDTransformation::ApplyCorrection(double x, double y, double& ox, double& oy) {
    double dx, dy;
    if (!CorrectionAt(x, y, true, dx, dy))
        return 0;
    // The correction is sampled at the pseudo-RD position here, but at the RD position in
    // RemoveCorrection. Neither iterates, so a round trip differs by however much the correction
    // changes over its own length.
    ox = x - dx;
    oy = y - dy;
    return 1;
}

int RDTransformation::RemoveCorrection(double x, double y, double& ox, double& oy) {
    double dx, dy;
    if (!InRdArea(x, y) || !CorrectionAt(x, y, false, dx, dy))
        return 0;
    ox = x + dx;
    oy = y + dy;
    return 1;
}
