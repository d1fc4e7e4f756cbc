/*
 * Keeps the area and perimeter of a growing outline current after each vertex. The first vertex
 * only sets the start; later ones extend running sums for the open path, and the segment back to
 * the start enters the results alone, so the next vertex continues from unclosed sums. Between two
 * resets the vertices must share one coordinate form, since the stored points carry no mark of it.
 */
#include "app/receiver/position/area_accumulator.h"

#include <cmath>

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSphereRadius = 6.371e6;
constexpr double kSphereRadiusSquared = 4.0589641e13;

// Longitude steps across the 180th meridian are taken the short way round.
double WrapLongitudeStep(double step) {
    // A step from 179 to -179 degrees arrives as -358 and becomes +2 (in radians here).
    if (step < -kPi)
        return step + kTwoPi;
    if (step > kPi)
        return step - kTwoPi;
    return step;
}

} // namespace

void AreaAccumulator::AddPoint(double a, double b, bool geographic) {
    if (geographic) {
        a *= kDegToRad;
        b *= kDegToRad;
    }
    if (started_ == 0) {
        started_ = 1;
        firstA_ = a;
        firstB_ = b;
        minLatitude_ = maxLatitude_ = a;
    } else if (geographic) {
        const double m = (lastA_ + a) / 2.0;
        const double dLambda = WrapLongitudeStep(b - lastB_);
        sphericalSum_ += dLambda * m;
        if (a < minLatitude_)
            minLatitude_ = a;
        else if (a > maxLatitude_)
            maxLatitude_ = a;
        const double cm = std::cos(m);
        pathLength_ += kSphereRadius * std::sqrt(cm * cm * dLambda * dLambda + (a - lastA_) * (a - lastA_));
        const double mc = (firstA_ + a) / 2.0;
        const double dLambdaClose = WrapLongitudeStep(firstB_ - b);
        const double dPhiClose = firstA_ - a;
        // The sum treats latitude and longitude as flat axes; the cosine of the middle latitude
        // shrinks the east-west extent to its length there.
        area_ =
            (sphericalSum_ + dLambdaClose * mc) * std::cos((maxLatitude_ + minLatitude_) / 2.0) * kSphereRadiusSquared;
        const double cmc = std::cos(mc);
        closingLength_ = kSphereRadius * std::sqrt(cmc * cmc * dLambdaClose * dLambdaClose + dPhiClose * dPhiClose);
        perimeter_ = pathLength_ + closingLength_;
    } else {
        closingLength_ = std::sqrt((a - firstA_) * (a - firstA_) + (b - firstB_) * (b - firstB_));
        // Cross products of successive vertices: (0,0), (0,10), (10,10) sum to 100, the closing
        // term adds 0, and half is 50.
        planarSum_ += lastB_ * a - lastA_ * b;
        double area = planarSum_;
        if (std::fabs(b - firstB_) > 1e-16 || std::fabs(a - firstA_) > 1e-16)
            area += firstA_ * b - firstB_ * a;
        area_ = area * 0.5;
        pathLength_ += std::sqrt((b - lastB_) * (b - lastB_) + (a - lastA_) * (a - lastA_));
        perimeter_ = pathLength_ + closingLength_;
    }
    lastA_ = a;
    lastB_ = b;
}
