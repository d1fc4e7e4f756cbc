#include "coordinates/transform/projections/krueger_series.h"

#include <cmath>

namespace krav {

namespace {

struct Complex {
    double re, im;
};

Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

constexpr double kMultiples[6] = {2.0, 4.0, 6.0, 8.0, 10.0, 12.0};

// Sums of c[j] sin(2(j+1) z) and of 2(j+1) c[j] cos(2(j+1) z) for the complex z whose double
// angle has the given sine and cosine, by Clenshaw's recurrence (no further sines or cosines).
void ClenshawSums(const double (&c)[6], Complex sin2z, Complex cos2z, Complex& sum, Complex& derivative) {
    const Complex twice{2.0 * cos2z.re, 2.0 * cos2z.im};
    Complex b1{0.0, 0.0}, b2{0.0, 0.0}, d1{0.0, 0.0}, d2{0.0, 0.0};
    for (int j = 5; j >= 0; --j) {
        const Complex tb = twice * b1, td = twice * d1;
        const Complex b0{c[j] + tb.re - b2.re, tb.im - b2.im};
        const Complex d0{kMultiples[j] * c[j] + td.re - d2.re, td.im - d2.im};
        b2 = b1;
        b1 = b0;
        d2 = d1;
        d1 = d0;
    }
    sum = b1 * sin2z;
    const Complex dc = d1 * cos2z;
    derivative = {dc.re - d2.re, dc.im - d2.im};
}

// The Taylor coefficients below as products: a division by a constant costs far more than a
// multiplication, and these sit on every point's path.
constexpr double kHalf = 1.0 / 2.0, kThird = 1.0 / 3.0, kFifth = 1.0 / 5.0, kSixth = 1.0 / 6.0, kSeventh = 1.0 / 7.0,
                 kTwelfth = 1.0 / 12.0, kTwentieth = 1.0 / 20.0, kThirtieth = 1.0 / 30.0;

// sin and cos of phi + delta from those of phi, for |delta| below 0.01: the polynomials are exact
// to 1e-18 there and spare a sine and a cosine per point.
void RotateBySmallAngle(double s, double c, double delta, double& sinOut, double& cosOut) {
    const double d2 = delta * delta;
    const double sd = delta * (1.0 - d2 * kSixth * (1.0 - d2 * kTwentieth));
    const double cd = 1.0 - d2 * kHalf * (1.0 - d2 * kTwelfth * (1.0 - d2 * kThirtieth));
    sinOut = s * cd + c * sd;
    cosOut = c * cd - s * sd;
}

// sinh and cosh of x + delta from those of x, for |delta| below 0.01, as above.
void ShiftBySmallAmount(double sh, double ch, double delta, double& shOut, double& chOut) {
    const double d2 = delta * delta;
    const double shd = delta * (1.0 + d2 * kSixth * (1.0 + d2 * kTwentieth));
    const double chd = 1.0 + d2 * kHalf * (1.0 + d2 * kTwelfth * (1.0 + d2 * kThirtieth));
    shOut = sh * chd + ch * shd;
    chOut = ch * chd + sh * shd;
}

// atan2(y, x), by the one-argument arc tangent (about half the cost) where x is positive, as it is
// everywhere within 90 degrees of the central meridian.
double Angle(double y, double x) {
    return x > 0.0 ? std::atan(y / x) : std::atan2(y, x);
}

// atan x for |x| below 0.01, to 1e-19.
double ArcTangentNearZero(double x) {
    const double x2 = x * x;
    return x * (1.0 - x2 * (kThird - x2 * (kFifth - x2 * kSeventh)));
}

// Horner form of sum c[i] n^(i+1) for the six powers of n.
double Series(double n, double c1, double c2, double c3, double c4, double c5, double c6) {
    return n * (c1 + n * (c2 + n * (c3 + n * (c4 + n * (c5 + n * c6)))));
}

} // namespace

void KruegerSeries::Init(double a, double f) {
    const double n = f / (2.0 - f);
    const double n2 = n * n, n3 = n2 * n, n4 = n2 * n2, n5 = n4 * n;
    m_e2 = f * (2.0 - f);
    m_A = a / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0 + n2 * n4 / 256.0);
    m_AOverA = m_A / a;

    // Karney (2011), equations 35 and 36.
    m_alpha[0] = Series(n, 1.0 / 2, -2.0 / 3, 5.0 / 16, 41.0 / 180, -127.0 / 288, 7891.0 / 37800);
    m_alpha[1] = n * Series(n, 13.0 / 48, -3.0 / 5, 557.0 / 1440, 281.0 / 630, -1983433.0 / 1935360, 0.0);
    m_alpha[2] = n2 * Series(n, 61.0 / 240, -103.0 / 140, 15061.0 / 26880, 167603.0 / 181440, 0.0, 0.0);
    m_alpha[3] = n3 * Series(n, 49561.0 / 161280, -179.0 / 168, 6601661.0 / 7257600, 0.0, 0.0, 0.0);
    m_alpha[4] = n4 * Series(n, 34729.0 / 80640, -3418889.0 / 1995840, 0.0, 0.0, 0.0, 0.0);
    m_alpha[5] = n5 * Series(n, 212378941.0 / 319334400, 0.0, 0.0, 0.0, 0.0, 0.0);

    m_beta[0] = Series(n, 1.0 / 2, -2.0 / 3, 37.0 / 96, -1.0 / 360, -81.0 / 512, 96199.0 / 604800);
    m_beta[1] = n * Series(n, 1.0 / 48, 1.0 / 15, -437.0 / 1440, 46.0 / 105, -1118711.0 / 3870720, 0.0);
    m_beta[2] = n2 * Series(n, 17.0 / 480, -37.0 / 840, -209.0 / 4480, 5569.0 / 90720, 0.0, 0.0);
    m_beta[3] = n3 * Series(n, 4397.0 / 161280, -11.0 / 504, -830251.0 / 7257600, 0.0, 0.0, 0.0);
    m_beta[4] = n4 * Series(n, 4583.0 / 161280, -108847.0 / 3991680, 0.0, 0.0, 0.0, 0.0);
    m_beta[5] = n5 * Series(n, 20648693.0 / 638668800, 0.0, 0.0, 0.0, 0.0, 0.0);

    // Engsager and Poder: geodetic to conformal latitude and back.
    m_toConformal[0] = Series(n, -2.0, 2.0 / 3, 4.0 / 3, -82.0 / 45, 32.0 / 45, 4642.0 / 4725);
    m_toConformal[1] = n * Series(n, 5.0 / 3, -16.0 / 15, -13.0 / 9, 904.0 / 315, -1522.0 / 945, 0.0);
    m_toConformal[2] = n2 * Series(n, -26.0 / 15, 34.0 / 21, 8.0 / 5, -12686.0 / 2835, 0.0, 0.0);
    m_toConformal[3] = n3 * Series(n, 1237.0 / 630, -12.0 / 5, -24832.0 / 14175, 0.0, 0.0, 0.0);
    m_toConformal[4] = n4 * Series(n, -734.0 / 315, 109598.0 / 31185, 0.0, 0.0, 0.0, 0.0);
    m_toConformal[5] = n5 * Series(n, 444337.0 / 155925, 0.0, 0.0, 0.0, 0.0, 0.0);

    m_toGeodetic[0] = Series(n, 2.0, -2.0 / 3, -2.0, 116.0 / 45, 26.0 / 45, -2854.0 / 675);
    m_toGeodetic[1] = n * Series(n, 7.0 / 3, -8.0 / 5, -227.0 / 45, 2704.0 / 315, 2323.0 / 945, 0.0);
    m_toGeodetic[2] = n2 * Series(n, 56.0 / 15, -136.0 / 35, -1262.0 / 105, 73814.0 / 2835, 0.0, 0.0);
    m_toGeodetic[3] = n3 * Series(n, 4279.0 / 630, -332.0 / 35, -399572.0 / 14175, 0.0, 0.0, 0.0);
    m_toGeodetic[4] = n4 * Series(n, 4174.0 / 315, -144838.0 / 6237, 0.0, 0.0, 0.0, 0.0);
    m_toGeodetic[5] = n5 * Series(n, 601676.0 / 22275, 0.0, 0.0, 0.0, 0.0, 0.0);
}

double KruegerSeries::LatitudeShift(const double (&c)[6], double sinLat, double cosLat) {
    const double sin2 = 2.0 * sinLat * cosLat;
    const double twice = 2.0 * (cosLat - sinLat) * (cosLat + sinLat);
    double b1 = 0.0, b2 = 0.0;
    for (int j = 5; j >= 0; --j) {
        const double b0 = c[j] + twice * b1 - b2;
        b2 = b1;
        b1 = b0;
    }
    return b1 * sin2;
}

void KruegerSeries::Forward(double phi, double sinPhi, double cosPhi, double sinL, double cosL, double& xi, double& eta,
                            double& gamma, double& k) const {
    const double shift = LatitudeShift(m_toConformal, sinPhi, cosPhi);
    double sinChi, cosChi;
    RotateBySmallAngle(sinPhi, cosPhi, shift, sinChi, cosChi);
    // The point on the conformal sphere as a unit vector (u toward the pole, v toward the central
    // meridian's equator point, w east of it): xi' = atan2(u, v), tanh eta' = w.
    const double u = sinChi, v = cosChi * cosL, w = cosChi * sinL;
    const double rho2 = u * u + v * v;
    // xi' = chi + Delta with tan Delta = u cos chi (1 - cos l) / (cos^2 chi cos l + u^2), 1 - cos l
    // being sin^2 l / (1 + cos l): small near the central meridian, where its arc tangent is a short
    // polynomial.
    const double tanDelta = cosL > 0.0 ? u * cosChi * sinL * sinL / ((1.0 + cosL) * (cosChi * v + u * u)) : 1.0;
    const double xiP = std::fabs(tanDelta) < 0.01 ? phi + shift + ArcTangentNearZero(tanDelta) : Angle(u, v);
    const double etaP = kHalf * std::log((1.0 + w) / (1.0 - w)); // atanh w, to 1e-16 absolute
    // sin, cos 2 xi' and sinh, cosh 2 eta' from the same vector.
    const double inverse = 1.0 / rho2;
    const double sin2Xi = 2.0 * u * v * inverse, cos2Xi = (v - u) * (v + u) * inverse;
    const double sinh2Eta = 2.0 * w * inverse, cosh2Eta = (1.0 + w * w) * inverse;
    const Complex sin2z{sin2Xi * cosh2Eta, cos2Xi * sinh2Eta};
    const Complex cos2z{cos2Xi * cosh2Eta, -sin2Xi * sinh2Eta};
    Complex sum, derivative;
    ClenshawSums(m_alpha, sin2z, cos2z, sum, derivative);
    xi = xiP + sum.re;
    eta = etaP + sum.im;
    // dzeta/dzeta' = 1 + derivative; the convergence adds the sphere's own angle to its argument's
    // negative (Karney, equations 13 and 14).
    const Complex slope{1.0 + derivative.re, derivative.im};
    const Complex turn = Complex{v, u * w} * Complex{slope.re, -slope.im};
    gamma = Angle(turn.im, turn.re);
    k = std::sqrt((1.0 - m_e2 * sinPhi * sinPhi) * (slope.re * slope.re + slope.im * slope.im) * cosChi * cosChi /
                  (rho2 * cosPhi * cosPhi)) *
        m_AOverA;
}

void KruegerSeries::Inverse(double xi, double eta, double& phi, double& l, double& gamma, double& k) const {
    const double sinXi = std::sin(xi), cosXi = std::cos(xi);
    const double eEta = std::exp(eta);
    const double sinhEta = (eEta - 1.0 / eEta) * kHalf, coshEta = (eEta + 1.0 / eEta) * kHalf;
    const double s2 = 2.0 * sinXi * cosXi, c2 = (cosXi - sinXi) * (cosXi + sinXi);
    const double sh2 = 2.0 * sinhEta * coshEta, ch2 = coshEta * coshEta + sinhEta * sinhEta;
    Complex sum, derivative;
    ClenshawSums(m_beta, Complex{s2 * ch2, c2 * sh2}, Complex{c2 * ch2, -s2 * sh2}, sum, derivative);
    // zeta' = zeta - sum: the sum is small, so the sine and cosine of xi' and the hyperbolic ones of
    // eta' follow from those of xi and eta without further calls.
    double sinXiP, cosXiP, sh, ch;
    RotateBySmallAngle(sinXi, cosXi, -sum.re, sinXiP, cosXiP);
    ShiftBySmallAmount(sinhEta, coshEta, -sum.im, sh, ch);
    const double inverseCh = 1.0 / ch;
    const double sinChi = sinXiP * inverseCh;
    const double cosChi = std::sqrt(sh * sh + cosXiP * cosXiP) * inverseCh;
    l = Angle(sh, cosXiP);
    const double shift = LatitudeShift(m_toGeodetic, sinChi, cosChi);
    phi = Angle(sinChi, cosChi) + shift;
    double sinPhi, cosPhi;
    RotateBySmallAngle(sinChi, cosChi, shift, sinPhi, cosPhi);
    // The forward's vector (u, v, w) is (sin xi', cos xi', sinh eta') / cosh eta' here, and its
    // dzeta/dzeta' is the reciprocal of dzeta'/dzeta.
    const Complex slope{1.0 - derivative.re, -derivative.im};
    const Complex turn = Complex{cosXiP * inverseCh, sinChi * sh * inverseCh} * slope;
    gamma = Angle(turn.im, turn.re);
    k = std::sqrt((1.0 - m_e2 * sinPhi * sinPhi) / (slope.re * slope.re + slope.im * slope.im)) * cosChi * ch / cosPhi *
        m_AOverA;
}

} // namespace krav
