// The ellipsoidal transverse Mercator by the Krüger series to the sixth order in the third
// flattening n, in the form C. F. F. Karney gives (Transverse Mercator with an accuracy of a few
// nanometres, J. Geodesy 85, 2011), with the conformal-latitude series of Engsager and Poder
// (KMS, 2007). About 5 nm within 3,900 km of the central meridian; the mapping stays conformal
// but loses accuracy beyond about 70 degrees of longitude from it.
//
// The series works on the unit sphere of the rectifying radius: no scale factor, false origin or
// latitude of origin; the caller applies them. Latitudes and longitudes are radians, the
// longitude counted from the central meridian; xi and eta are the northing and easting divided by
// the rectifying radius A. The poles are left to the caller (the latitude series divide by the
// cosine of the latitude).
#pragma once

namespace krav {

class KruegerSeries {
public:
    // Prepares the coefficients for the ellipsoid of semi-major axis a (metres) and flattening f.
    void Init(double a, double f);

    // Rectifying radius A (metres): the northing on the central meridian is A times the
    // rectifying latitude.
    double RectifyingRadius() const { return m_A; }

    // Geodetic latitude phi (with its sine and cosine, cosine > 0) and the sine and cosine of the
    // longitude difference l to (xi, eta); gamma is the meridian convergence (radians) and k the
    // point scale for a unit central scale.
    void Forward(double phi, double sinPhi, double cosPhi, double sinL, double cosL, double& xi, double& eta,
                 double& gamma, double& k) const;
    // (xi, eta) back to latitude and longitude difference, with convergence and scale as above.
    void Inverse(double xi, double eta, double& phi, double& l, double& gamma, double& k) const;

    // A sum of c_j sin(2 j z), j = 1..6, written as sin 2z times a polynomial of degree 5 in
    // cos 2z (p), and its derivative sum of 2 j c_j cos(2 j z) as a polynomial of degree 6 in
    // cos 2z (q): the Chebyshev forms of the sines and cosines of the multiples, summed once in
    // Init, so that each point evaluates short polynomials in a few parallel steps instead of a
    // recurrence whose every step waits for the one before.
    struct SinePolynomials {
        double p[6] = {};
        double q[7] = {};
        void Init(const double (&c)[6]);
    };

private:
    // The small difference chi - phi of the conformal latitude from the geodetic one (with
    // m_toConformal) or phi - chi (with m_toGeodetic), from the sine and cosine of the latitude given.
    static double LatitudeShift(const SinePolynomials& c, double sinLat, double cosLat);

    double m_A = 0.0;       // rectifying radius
    double m_AOverA = 0.0;  // A over the semi-major axis
    double m_e2 = 0.0;      // first eccentricity squared
    SinePolynomials m_alpha; // conformal sphere -> rectifying sphere
    SinePolynomials m_beta;  // rectifying sphere -> conformal sphere
    SinePolynomials m_toConformal;
    SinePolynomials m_toGeodetic;
};

} // namespace krav
