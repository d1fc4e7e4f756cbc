#include "coordinates/transform/projections/krueger_series.h"

#include "coordinates/transform/projections/small_angle.h"

#include <cmath>

namespace krav {

namespace {

struct Complex {
    double re, im;
};

Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Complex operator+(Complex a, Complex b) {
    return {a.re + b.re, a.im + b.im};
}

// a + b w for real a and b.
[[gnu::always_inline]] inline Complex Linear(double a, double b, Complex w) {
    return {a + b * w.re, b * w.im};
}

// The series and its derivative at the complex z whose double angle has the given sine and
// cosine (Estrin's scheme over the powers w, w^2 and w^4 of w = cos 2z).
[[gnu::always_inline]] inline void SeriesSums(const krav::KruegerSeries::SinePolynomials& c, Complex sin2z,
                                              Complex w, Complex& sum, Complex& derivative) {
    const Complex w2 = w * w;
    const Complex w4 = w2 * w2;
    const Complex p = Linear(c.p[0], c.p[1], w) + w2 * Linear(c.p[2], c.p[3], w) + w4 * Linear(c.p[4], c.p[5], w);
    const Complex high{c.q[4] + c.q[5] * w.re + c.q[6] * w2.re, c.q[5] * w.im + c.q[6] * w2.im};
    derivative = Linear(c.q[0], c.q[1], w) + w2 * Linear(c.q[2], c.q[3], w) + w4 * high;
    sum = sin2z * p;
}

// The Taylor coefficients below as products: a division by a constant costs far more than a
// multiplication, and these sit on every point's path.
constexpr double kHalf = 1.0 / 2.0, kThird = 1.0 / 3.0, kFifth = 1.0 / 5.0, kSixth = 1.0 / 6.0, kSeventh = 1.0 / 7.0,
                 kTwelfth = 1.0 / 12.0, kTwentieth = 1.0 / 20.0, kThirtieth = 1.0 / 30.0;

// sinh and cosh of x + delta from those of x, for |delta| below 0.01, as SinCosPastSmallStep does
// for the sine and cosine.
[[gnu::always_inline]] inline void ShiftBySmallAmount(double sh, double ch, double delta, double& shOut, double& chOut) {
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

// Below this magnitude the arc tangent and the inverse hyperbolic tangent are their Taylor series
// to the 15th power: the first term left out is below 1e-19 of the result. The angles the series
// meets within a UTM zone and a little beyond (convergence, the longitude and the offsets of the
// conformal latitude from the sphere's) all stay below it, and so does the easting's tanh.
constexpr double kSmallArgument = 0.0625;

// atan x and atanh x for |x| below kSmallArgument: odd polynomials whose even part in x^2 is
// summed by Estrin's scheme (pairs, then pairs of pairs), which needs three steps where Horner's
// needs seven, each waiting for the last.
[[gnu::always_inline]] inline double OddSeries(double x, double sign) {
    const double y = sign * x * x, y2 = y * y, y4 = y2 * y2;
    const double low = (1.0 + kThird * y) + y2 * (kFifth + kSeventh * y);
    const double high = (1.0 / 9 + (1.0 / 11) * y) + y2 * (1.0 / 13 + (1.0 / 15) * y);
    return x * (low + y4 * high);
}
[[gnu::always_inline]] inline double ArcTangentSmall(double x) {
    return OddSeries(x, -1.0);
}
[[gnu::always_inline]] inline double HyperbolicArcTangentSmall(double x) {
    return OddSeries(x, 1.0);
}

// atan2(y, x) for x > 0 with the short series where y / x is small.
[[gnu::always_inline]] inline double AngleOfRightHalf(double y, double x) {
    if (x > 0.0) {
        const double t = y / x;
        return std::fabs(t) < kSmallArgument ? ArcTangentSmall(t) : std::atan(t);
    }
    return std::atan2(y, x);
}

// Horner form of sum c[i] n^(i+1) for the six powers of n.
double Series(double n, double c1, double c2, double c3, double c4, double c5, double c6) {
    return n * (c1 + n * (c2 + n * (c3 + n * (c4 + n * (c5 + n * c6)))));
}

} // namespace

void KruegerSeries::SinePolynomials::Init(const double (&c)[6]) {
    // sin(2 j z) = sin 2z U_{j-1}(cos 2z) and cos(2 j z) = T_j(cos 2z), the Chebyshev polynomials
    // of the second and first kind, gathered by powers of cos 2z.
    p[0] = c[0] - c[2] + c[4];
    p[1] = 2.0 * c[1] - 4.0 * c[3] + 6.0 * c[5];
    p[2] = 4.0 * c[2] - 12.0 * c[4];
    p[3] = 8.0 * c[3] - 32.0 * c[5];
    p[4] = 16.0 * c[4];
    p[5] = 32.0 * c[5];
    double d[6];
    for (int j = 0; j < 6; ++j)
        d[j] = 2.0 * (j + 1) * c[j];
    q[0] = -d[1] + d[3] - d[5];
    q[1] = d[0] - 3.0 * d[2] + 5.0 * d[4];
    q[2] = 2.0 * d[1] - 8.0 * d[3] + 18.0 * d[5];
    q[3] = 4.0 * d[2] - 20.0 * d[4];
    q[4] = 8.0 * d[3] - 48.0 * d[5];
    q[5] = 16.0 * d[4];
    q[6] = 32.0 * d[5];
}

void KruegerSeries::Init(double a, double f) {
    const double n = f / (2.0 - f);
    const double n2 = n * n, n3 = n2 * n, n4 = n2 * n2, n5 = n4 * n;
    m_e2 = f * (2.0 - f);
    m_A = a / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0 + n2 * n4 / 256.0);
    m_AOverA = m_A / a;

    double alpha[6], beta[6], toConformal[6], toGeodetic[6];
    // Karney (2011), equations 35 and 36.
    alpha[0] = Series(n, 1.0 / 2, -2.0 / 3, 5.0 / 16, 41.0 / 180, -127.0 / 288, 7891.0 / 37800);
    alpha[1] = n * Series(n, 13.0 / 48, -3.0 / 5, 557.0 / 1440, 281.0 / 630, -1983433.0 / 1935360, 0.0);
    alpha[2] = n2 * Series(n, 61.0 / 240, -103.0 / 140, 15061.0 / 26880, 167603.0 / 181440, 0.0, 0.0);
    alpha[3] = n3 * Series(n, 49561.0 / 161280, -179.0 / 168, 6601661.0 / 7257600, 0.0, 0.0, 0.0);
    alpha[4] = n4 * Series(n, 34729.0 / 80640, -3418889.0 / 1995840, 0.0, 0.0, 0.0, 0.0);
    alpha[5] = n5 * Series(n, 212378941.0 / 319334400, 0.0, 0.0, 0.0, 0.0, 0.0);

    beta[0] = Series(n, 1.0 / 2, -2.0 / 3, 37.0 / 96, -1.0 / 360, -81.0 / 512, 96199.0 / 604800);
    beta[1] = n * Series(n, 1.0 / 48, 1.0 / 15, -437.0 / 1440, 46.0 / 105, -1118711.0 / 3870720, 0.0);
    beta[2] = n2 * Series(n, 17.0 / 480, -37.0 / 840, -209.0 / 4480, 5569.0 / 90720, 0.0, 0.0);
    beta[3] = n3 * Series(n, 4397.0 / 161280, -11.0 / 504, -830251.0 / 7257600, 0.0, 0.0, 0.0);
    beta[4] = n4 * Series(n, 4583.0 / 161280, -108847.0 / 3991680, 0.0, 0.0, 0.0, 0.0);
    beta[5] = n5 * Series(n, 20648693.0 / 638668800, 0.0, 0.0, 0.0, 0.0, 0.0);

    // Engsager and Poder: geodetic to conformal latitude and back.
    toConformal[0] = Series(n, -2.0, 2.0 / 3, 4.0 / 3, -82.0 / 45, 32.0 / 45, 4642.0 / 4725);
    toConformal[1] = n * Series(n, 5.0 / 3, -16.0 / 15, -13.0 / 9, 904.0 / 315, -1522.0 / 945, 0.0);
    toConformal[2] = n2 * Series(n, -26.0 / 15, 34.0 / 21, 8.0 / 5, -12686.0 / 2835, 0.0, 0.0);
    toConformal[3] = n3 * Series(n, 1237.0 / 630, -12.0 / 5, -24832.0 / 14175, 0.0, 0.0, 0.0);
    toConformal[4] = n4 * Series(n, -734.0 / 315, 109598.0 / 31185, 0.0, 0.0, 0.0, 0.0);
    toConformal[5] = n5 * Series(n, 444337.0 / 155925, 0.0, 0.0, 0.0, 0.0, 0.0);

    toGeodetic[0] = Series(n, 2.0, -2.0 / 3, -2.0, 116.0 / 45, 26.0 / 45, -2854.0 / 675);
    toGeodetic[1] = n * Series(n, 7.0 / 3, -8.0 / 5, -227.0 / 45, 2704.0 / 315, 2323.0 / 945, 0.0);
    toGeodetic[2] = n2 * Series(n, 56.0 / 15, -136.0 / 35, -1262.0 / 105, 73814.0 / 2835, 0.0, 0.0);
    toGeodetic[3] = n3 * Series(n, 4279.0 / 630, -332.0 / 35, -399572.0 / 14175, 0.0, 0.0, 0.0);
    toGeodetic[4] = n4 * Series(n, 4174.0 / 315, -144838.0 / 6237, 0.0, 0.0, 0.0, 0.0);
    toGeodetic[5] = n5 * Series(n, 601676.0 / 22275, 0.0, 0.0, 0.0, 0.0, 0.0);
    m_alpha.Init(alpha);
    m_beta.Init(beta);
    m_toConformal.Init(toConformal);
    m_toGeodetic.Init(toGeodetic);
}

double KruegerSeries::LatitudeShift(const SinePolynomials& c, double sinLat, double cosLat) {
    const double sin2 = 2.0 * sinLat * cosLat;
    const double x = (cosLat - sinLat) * (cosLat + sinLat);
    const double x2 = x * x;
    return sin2 * ((c.p[0] + c.p[1] * x) + x2 * ((c.p[2] + c.p[3] * x) + x2 * (c.p[4] + c.p[5] * x)));
}

void KruegerSeries::Forward(double phi, double sinPhi, double cosPhi, double sinL, double cosL, double& xi, double& eta,
                            double& gamma, double& k) const {
    const double shift = LatitudeShift(m_toConformal, sinPhi, cosPhi);
    double sinChi, cosChi;
    SinCosPastSmallStep(sinPhi, cosPhi, shift, sinChi, cosChi);
    // The point on the conformal sphere as a unit vector (u toward the pole, v toward the central
    // meridian's equator point, w east of it): xi' = atan2(u, v), tanh eta' = w.
    const double u = sinChi, v = cosChi * cosL, w = cosChi * sinL;
    const double rho2 = u * u + v * v;
    // xi' = chi + Delta with tan Delta = u cos chi (1 - cos l) / (cos^2 chi cos l + u^2), 1 - cos l
    // being sin^2 l / (1 + cos l): small near the central meridian, where its arc tangent is a short
    // polynomial.
    const double tanDelta = cosL > 0.0 ? u * cosChi * sinL * sinL / ((1.0 + cosL) * (cosChi * v + u * u)) : 1.0;
    const double xiP = std::fabs(tanDelta) < kSmallArgument ? phi + shift + ArcTangentSmall(tanDelta) : Angle(u, v);
    const double etaP = std::fabs(w) < kSmallArgument ? HyperbolicArcTangentSmall(w)
                                                      : kHalf * std::log((1.0 + w) / (1.0 - w)); // atanh w
    // sin, cos 2 xi' and sinh, cosh 2 eta' from the same vector.
    const double inverse = 1.0 / rho2;
    const double sin2Xi = 2.0 * u * v * inverse, cos2Xi = (v - u) * (v + u) * inverse;
    const double sinh2Eta = 2.0 * w * inverse, cosh2Eta = (1.0 + w * w) * inverse;
    const Complex sin2z{sin2Xi * cosh2Eta, cos2Xi * sinh2Eta};
    const Complex cos2z{cos2Xi * cosh2Eta, -sin2Xi * sinh2Eta};
    Complex sum, derivative;
    SeriesSums(m_alpha, sin2z, cos2z, sum, derivative);
    xi = xiP + sum.re;
    eta = etaP + sum.im;
    // dzeta/dzeta' = 1 + derivative; the convergence adds the sphere's own angle to its argument's
    // negative (Karney, equations 13 and 14).
    const Complex slope{1.0 + derivative.re, derivative.im};
    const Complex turn = Complex{v, u * w} * Complex{slope.re, -slope.im};
    gamma = AngleOfRightHalf(turn.im, turn.re);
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
    SeriesSums(m_beta, Complex{s2 * ch2, c2 * sh2}, Complex{c2 * ch2, -s2 * sh2}, sum, derivative);
    // zeta' = zeta - sum: the sum is small, so the sine and cosine of xi' and the hyperbolic ones of
    // eta' follow from those of xi and eta without further calls.
    double sinXiP, cosXiP, sh, ch;
    SinCosPastSmallStep(sinXi, cosXi, -sum.re, sinXiP, cosXiP);
    ShiftBySmallAmount(sinhEta, coshEta, -sum.im, sh, ch);
    const double inverseCh = 1.0 / ch;
    const double sinChi = sinXiP * inverseCh;
    const double cosChi = std::sqrt(sh * sh + cosXiP * cosXiP) * inverseCh;
    l = AngleOfRightHalf(sh, cosXiP);
    const double shift = LatitudeShift(m_toGeodetic, sinChi, cosChi);
    // chi = xi' - Delta with tan Delta = sin xi' sinh^2 eta' / ((R + cos xi') (R cos xi' + sin^2 xi')),
    // R = cos chi cosh eta': small near the central meridian, as in the forward.
    const double R = cosChi * ch;
    const double tanDelta =
        cosXiP > 0.0 ? sinXiP * sh * sh / ((R + cosXiP) * (R * cosXiP + sinXiP * sinXiP)) : 1.0;
    const double chi = std::fabs(tanDelta) < kSmallArgument ? xi - sum.re - ArcTangentSmall(tanDelta)
                                                             : Angle(sinChi, cosChi);
    phi = chi + shift;
    double sinPhi, cosPhi;
    SinCosPastSmallStep(sinChi, cosChi, shift, sinPhi, cosPhi);
    // The forward's vector (u, v, w) is (sin xi', cos xi', sinh eta') / cosh eta' here, and its
    // dzeta/dzeta' is the reciprocal of dzeta'/dzeta.
    const Complex slope{1.0 - derivative.re, -derivative.im};
    const Complex turn = Complex{cosXiP * inverseCh, sinChi * sh * inverseCh} * slope;
    gamma = AngleOfRightHalf(turn.im, turn.re);
    k = std::sqrt((1.0 - m_e2 * sinPhi * sinPhi) / (slope.re * slope.re + slope.im * slope.im)) * cosChi * ch / cosPhi *
        m_AOverA;
}

} // namespace krav
