/*
 * Holds the per-channel state of the sensors (raw values, extremes, means, calibration, fit model)
 * and turns compass readings into a heading vector. Samples widen the extremes, from which
 * SetRangeZeroFromMinMax derives range and offset, or they go to the model for a fit.
 * ComputeHeadingVector reads the corrected axes under the board's lock, levels them with
 * LevelHeadingVector and blends the result with the previous one. That previous vector is shared
 * by the whole file, not kept per compass, so ResetHeadingSmoothing clears it for every caller.
 */
#include "app/devices/sensor_channels.h"

#include "app/devices/numerics/nlsq_models.h"
#include "app/devices/sensor_norvalt.h"

#include <cmath>

namespace {

// The previous output of the heading vector (largest double: none) and the rejected-jump counter.
struct Smoothing {
    double x = kNoDouble;
    double y = kNoDouble;
    int rejected = 0;
};
Smoothing smoothing;

} // namespace

// Gives the heading as a unit vector, x its east and y its north part, and writes them only on
// success. With gravity (0, 0, -1) up is (0, 0, 1); a field of (3, 4, 0) then has north (3, 4, 0)
// and east (4, -3, 0), forward is (0, 1, 0), and the result is x = -0.6, y = 0.8.
bool LevelHeadingVector(const double field[3], const double gravity[3], double& x, double& y) {
    // Worked in the right-handed frame (side, forward, up): axis 2 turned over.
    double up[3] = {gravity[0], gravity[1], -gravity[2]};
    const double g = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    // The negated test refuses NaN as well as a zero gravity vector, either of which would spoil
    // the division.
    if (!(g > 0.0))
        return false;
    for (double& c : up)
        c /= g;
    const double f[3] = {field[0], field[1], -field[2]};
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // North is the field's level part, east is north turned about up; forward is axis 1 levelled.
    const double along = dot(f, up);
    const double north[3] = {f[0] - along * up[0], f[1] - along * up[1], f[2] - along * up[2]};
    const double east[3] = {north[1] * up[2] - north[2] * up[1], north[2] * up[0] - north[0] * up[2],
                            north[0] * up[1] - north[1] * up[0]};
    // Axis 1 minus its part along up. It is not of unit length when the board is tilted; the
    // division by length at the end makes up for that.
    const double forward[3] = {-up[1] * up[0], 1.0 - up[1] * up[1], -up[1] * up[2]};
    const double e = dot(forward, east), n = dot(forward, north);
    const double length = std::sqrt(e * e + n * n);
    // No heading exists when the field runs along gravity or axis 1 points straight up or down,
    // because one of the level parts is then zero.
    if (!(length > 0.0))
        return false;
    x = e / length;
    y = n / length;
    return true;
}

void ResetHeadingSmoothing() {
    smoothing = Smoothing{};
}

SSensorBase::SSensorBase(int kind) : rotation(3, 3), channelKind(kind) {
    ResetCalibration();
}

// The channel owns its model, so the pointer must be null or come from new, as in SetModel.
SSensorBase::~SSensorBase() {
    delete model;
}

// kNoDouble marks a number as not set; ComputeHeadingVector reads such a drift as 0. The rotation
// becomes the identity, which leaves the axes as they are.
void SSensorBase::ResetCalibration() {
    range[0] = kNoDouble;
    range[1] = range[2] = 0.0;
    for (int i = 0; i < 3; ++i) {
        zeroOff[i] = 0.0;
        refrOff[i] = 0.0;
        drift[i] = kNoDouble;
    }
    rotation.Resize(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rotation(i, j) = i == j ? 1.0 : 0.0;
}

// Takes the middle and half width of the extremes: 300 and -100 give range 200 and offset 100.
// Samples must have come in since ResetMinMax, whose start values would give a negative range.
// Clearing refrOff also switches off the set/reset correction in the compass's GetValue.
int SSensorBase::SetRangeZeroFromMinMax() {
    if (!open)
        return 0;
    for (int i = 0; i < 3; ++i) {
        range[i] = (maxima[i] - minima[i]) / 2.0;
        zeroOff[i] = (maxima[i] + minima[i]) / 2.0;
        refrOff[i] = 0.0;
    }
    return 1;
}

double SSensorBase::GetValue(int axis) {
    if (axis < 0 || axis > 2)
        return 0.0;
    return raw[axis];
}

int SSensorBase::SetModel(int kind) {
    // The old model goes first, along with its samples, so an unknown kind returns 0 and leaves
    // the channel without a model.
    delete model;
    model = nullptr;
    switch (kind) {
    case kModelEllipse2D:
        model = new C_NLsqEllipse2D();
        break;
    case kModelEllipse3D:
        model = new C_NLsqEllipseUF3D(0);
        break;
    case kModelEllipse3DEqual:
        model = new C_NLsqEllipseUF3D(1);
        break;
    case kModelPolynomial0:
    case kModelPolynomial1:
    case kModelPolynomial2:
        model = new C_NlsqPolinom(kind - kModelPolynomial0);
        break;
    case kModelExp:
        model = new C_NlsqExp();
        break;
    case kModelExpIncr:
        model = new C_NlsqExpIncr();
        break;
    default:
        return 0;
    }
    switch (kind) {
    case kModelEllipse2D:
    case kModelEllipse3D:
        model->Init(1, 8, 3);
        break;
    case kModelEllipse3DEqual:
        model->Init(1, 7, 3);
        break;
    case kModelExp:
    case kModelExpIncr:
        model->Init(1, 3, 1);
        break;
    default:
        // A polynomial of degree k has k + 1 parameters, so kModelPolynomial2 gets 3. This needs
        // the three polynomial kinds to be consecutive.
        model->Init(1, kind - kModelPolynomial0 + 1, 1);
        break;
    }
    model->reportInterval = -1; // the calibration writes no report
    return 1;
}

// Starts the extremes crossed over, so the first valid sample sets both.
void SSensorBase::ResetMinMax() {
    for (int i = 0; i < 3; ++i) {
        maxima[i] = -2147483647.0;
        minima[i] = 2147483647.0;
    }
}

void SSensorBase::UpdateMinMax(int x, int y, int z) {
    const int v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        // Each axis is skipped on its own; one missing value does not discard the other two.
        if (v[i] == kNoValue)
            continue;
        maxima[i] = std::fmax(maxima[i], v[i]);
        minima[i] = std::fmin(minima[i], v[i]);
    }
}

void SSensorBase::UpdateMinMax(double x, double y, double z) {
    const double v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (v[i] == kNoDouble)
            continue;
        maxima[i] = std::fmax(maxima[i], v[i]);
        minima[i] = std::fmin(minima[i], v[i]);
    }
}

void SSensorBase::AccumulateMean(int x, int y, int z) {
    const int v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (v[i] == kNoValue)
            continue;
        counts[i] += 1.0;
        // A running mean that needs no sum: the first sample has weight 1 and replaces the 0, then
        // 10, 20, 30 give 10, 15, 20. Counts are per axis because missing values are skipped per
        // axis.
        const double w = 1.0 / counts[i];
        means[i] = (1.0 - w) * means[i] + w * v[i];
    }
}

void SSensorBase::ResetMeans() {
    for (int i = 0; i < 3; ++i) {
        means[i] = 0.0;
        counts[i] = 0.0;
    }
}

// Returns 0 without a model, for kinds from 2 up and for models other than the two ellipse
// classes.
int SSensorBase::AddSampleToModel() {
    if (model == nullptr || channelKind >= 2)
        return 0;
    if (auto* ellipse = dynamic_cast<C_NLsqEllipse2D*>(model))
        return ellipse->AddSample(raw) > 0 ? 1 : 0;
    if (auto* ellipse3d = dynamic_cast<C_NLsqEllipseUF3D*>(model))
        return ellipse3d->AddSample(raw);
    return 0;
}

double SSensorCompass::GetValue(int axis) {
    if (axis < 0 || axis > 2)
        return 0.0;
    double t = 0.0;
    // The set/reset offset follows the bridge's drift since the calibration took its reference.
    if (SensorBoardKind() == 0 && refrOff[0] != 0.0 && refrOff[1] != 0.0)
        t = setResetOffset[axis] - refrOff[axis];
    return raw[axis] - zeroOff[axis] - t;
}

double SSensorAccel::GetValue(int axis) {
    if (axis < 0 || axis > 2)
        return 0.0;
    return raw[axis] - zeroOff[axis];
}

// A raw value of exactly 0 counts as missing too. n above 3 is treated as 3.
int SSensorCompass::AllAxesValid(int n) {
    for (int i = 0; i < n && i < 3; ++i)
        if (raw[i] == kNoValue || raw[i] == 0)
            return 0;
    return 1;
}

// Overwrites the last record and never lengthens the history, so ResetHistory must have given it
// at least one record.
int SSensorCompass::StoreSample(SSensorBase* other) {
    if (history.Count() == 0)
        return 0;
    const SSensorBase& from = other != nullptr ? *other : *this;
    SSensorSample& last = history[history.Count() - 1];
    last.x = from.raw[0];
    last.y = from.raw[1];
    last.z = from.raw[2];
    last.flag = 0;
    return 1;
}

double SSensorCompass::TurnSine(TVec<SSensorSample>* samples) {
    // The sine of the turn from the first to the third of the last three records, about the second.
    const TVec<SSensorSample>& h = samples != nullptr ? *samples : history;
    if (h.Count() < 3)
        return 0.0;
    const SSensorSample& a = h[h.Count() - 3];
    const SSensorSample& b = h[h.Count() - 2];
    const SSensorSample& c = h[h.Count() - 1];
    if (a.IsEmpty() || b.IsEmpty() || c.IsEmpty())
        return 0.0;
    // Widened to double before subtracting, so far apart readings cannot overflow an int.
    const double ux = static_cast<double>(b.x) - a.x, uy = static_cast<double>(b.y) - a.y;
    const double vx = static_cast<double>(c.x) - b.x, vy = static_cast<double>(c.y) - b.y;
    const double n = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
    // Cross product over the product of the lengths: (0, 0), (1, 0), (1, 1) gives 1, a left
    // quarter turn. A straight run and a full reversal both give 0, as does a repeated point.
    return n > 0.0 ? (ux * vy - uy * vx) / n : 0.0;
}

void SSensorCompass::ResetHistory(int length) {
    history.Resize(length < 0 ? 0 : length, SSensorSample{});
}

int SSensorCompass::CountFilledHistory() const {
    int filled = 0;
    for (int i = 0; i < history.Count(); ++i)
        if (!history[i].IsEmpty())
            ++filled;
    return filled;
}

// Returns 1 with a unit vector in x and y, or 0 when there is no heading. Every return between
// Lock and Unlock has to release the lock itself.
int SSensorCompass::ComputeHeadingVector(double& x, double& y, SSensorBase* accelerometer, double f) {
    C_SensorNorvalt* board = SensorBoard();
    if (board == nullptr)
        return 0;
    // The whole reading of the channels is under the board's lock; the lock is re-entrant.
    board->Lock();
    if (!IsCalibrated() || !AllAxesValid(3)) {
        board->Unlock();
        return 0;
    }
    x = 0.0;
    y = 1.0;
    // Without an open, calibrated accelerometer the board is taken as level.
    double gravity[3] = {0.0, 0.0, -1.0}, m0, m1, m2;
    if (accelerometer != nullptr && accelerometer->open && accelerometer->IsCalibrated())
        for (int i = 0; i < 3; ++i)
            gravity[i] = accelerometer->GetValue(i);
    m0 = -GetValue(0);
    m1 = GetValue(1);
    if (range[1] != 0.0)
        m1 *= range[0] / range[1];
    m2 = GetValue(2);

    double k0 = drift[0] == kNoDouble ? 0.0 : drift[0];
    if (m0 > 0.0)
        k0 *= -2.0;
    const double k1 = drift[1] == kNoDouble ? 0.0 : drift[1];
    // Both corrections read the uncorrected m0 and m1, so neither feeds into the other.
    const double m1c = m1 + k0 * m0;
    const double m0c = m0 + k1 * m1;
    const double h0 = rotation(0, 0) * m0c + rotation(0, 1) * m1c;
    const double h1 = rotation(1, 0) * m0c + rotation(1, 1) * m1c;
    // All channel values are in locals by now, so the levelling needs no lock.
    board->Unlock();
    const double field[3] = {h0, h1, m2};
    if (!LevelHeadingVector(field, gravity, x, y))
        return 0;

    // Smoothing needs a previous vector and an accelerometer argument; otherwise the new vector is
    // stored as it is.
    if (smoothing.x != kNoDouble && accelerometer != nullptr) {
        // For unit vectors d grows with the turn: from north, 30 degrees gives 0.5 + 0.13 = 0.63,
        // which is damped, and 45 degrees gives 0.71 + 0.29 = 1.0, which is rejected once.
        const double d = std::fabs(x - smoothing.x) + std::fabs(y - smoothing.y);
        if (d > 0.7 && smoothing.rejected < 1) {
            // One jump is taken for a disturbance; the same jump again is believed.
            ++smoothing.rejected;
            x = smoothing.x;
            y = smoothing.y;
            return 1;
        }
        double px = smoothing.x, py = smoothing.y;
        // After a rejection the next reading is blended with itself, so it is taken unsmoothed
        // whatever its size.
        if (smoothing.rejected != 0) {
            px = x;
            py = y;
        }
        smoothing.rejected = 0;
        // w is the share of the previous vector, so f should lie between 0 and 1. With f = 0.5 and
        // d = 0.5 it rises to 0.9 and only a tenth of the new vector enters.
        const double w = d > 0.4 ? std::fmax(f, 0.9) : f;
        x = (1.0 - w) * x + w * px;
        y = (1.0 - w) * y + w * py;
        // A blend of two unit vectors is shorter than 1, so it is scaled back before it is stored
        // and returned.
        const double len = std::sqrt(x * x + y * y);
        if (len > 0.0) {
            x /= len;
            y /= len;
        }
    }
    smoothing.x = x;
    smoothing.y = y;
    return 1;
}
