// The sensor board's channels: accelerometer, magnetometer (the compass), pressure and temperature.
// A channel keeps the raw axis readings (2147483647 = no value), its calibration (Range, Zero Off and
// Refr Off per axis; Range of axis 0 at the largest double marks it uncalibrated), drift terms, a
// rotation, running means and extrema for the user calibration, and optionally a fit model. The
// compass and accelerometer add the set/reset offsets and a history of one record per calibration
// sector. Channel values are read and written under the board's lock (sensor_norvalt.h).
#pragma once

#include "app/devices/numerics/nlsq.h"
#include "app/devices/numerics/tmtx.h"
#include "app/devices/numerics/tvec.h"

#include <cfloat>
#include <climits>

inline constexpr int kNoValue = 2147483647;
inline constexpr double kNoDouble = DBL_MAX;

// Model kinds of SSensorBase::SetModel.
enum SensorModelKind {
    kModelEllipse2D = 14,
    kModelEllipse3D = 15,
    kModelEllipse3DEqual = 16,
    kModelPolynomial0 = 17,
    kModelPolynomial1 = 18,
    kModelPolynomial2 = 19,
    kModelExp = 21,
    kModelExpIncr = 22,
};

// One history record; x = 2147483647 marks it empty.
struct SSensorSample {
    int x = kNoValue;
    int y = kNoValue;
    int z = kNoValue;
    int flag = 0;
    bool IsEmpty() const { return x == kNoValue; }
};

class SSensorBase {
public:
    enum Kind { Accelerometer = 0, Compass = 1, Pressure = 2, Temperature = 3 };

    explicit SSensorBase(int kind);
    virtual ~SSensorBase();
    SSensorBase(const SSensorBase&) = delete;
    SSensorBase& operator=(const SSensorBase&) = delete;

    // Range = (max - min) / 2, Zero Off = (max + min) / 2, Refr Off = 0 per axis; needs the channel open.
    virtual int SetRangeZeroFromMinMax();
    virtual int Reserved() { return 0; }
    // The calibrated value of an axis (base: the raw value); 0 for other axes.
    virtual double GetValue(int axis);
    // Replaces the fit model by one of `kind` (SensorModelKind); 0 and no model for other kinds.
    virtual int SetModel(int kind);

    bool IsCalibrated() const { return range[0] != kNoDouble; }
    // Back to the uncalibrated state: Range 0 and drift 0..2 none, the rest 0, rotation identity.
    void ResetCalibration();
    void ResetMinMax();
    // Integer values; 2147483647 is skipped.
    void UpdateMinMax(int x, int y, int z);
    // Doubles; the largest double is skipped.
    void UpdateMinMax(double x, double y, double z);
    void AccumulateMean(int x, int y, int z);
    void ResetMeans();
    // Adds the raw values as one sample to the model (compass and accelerometer only).
    int AddSampleToModel();
    C_NLsq* Model() const { return model; }

    int raw[3] = {kNoValue, kNoValue, kNoValue};
    int previousRaw[3] = {kNoValue, kNoValue, kNoValue};
    int open = 0;
    int handle = -1;
    C_NLsq* model = nullptr;
    double range[3] = {kNoDouble, 0.0, 0.0};
    double zeroOff[3] = {0.0, 0.0, 0.0};
    double refrOff[3] = {0.0, 0.0, 0.0};
    double drift[9] = {kNoDouble, kNoDouble, kNoDouble, 0, 0, 0, 0, 0, 0};
    TMtx<double> rotation;
    int channelKind;
    double means[3] = {0.0, 0.0, 0.0};
    double counts[3] = {0.0, 0.0, 0.0};
    double maxima[3] = {-2147483647.0, -2147483647.0, -2147483647.0};
    double minima[3] = {2147483647.0, 2147483647.0, 2147483647.0};
};

class SSensorCompass : public SSensorBase {
public:
    explicit SSensorCompass(int kind = Compass) : SSensorBase(kind) {}
    double GetValue(int axis) override;

    // Copies the raw values of `other` (or its own) into the last history record, flag 0.
    virtual int StoreSample(SSensorBase* other);
    // A turn-angle measure over the last three history records (not used by the program).
    virtual double TurnSine(TVec<SSensorSample>* samples);
    // The tilt-compensated, smoothed horizontal direction (x, y) of the field; 0 when the board is
    // missing, the compass uncalibrated or an axis invalid.
    virtual int ComputeHeadingVector(double& x, double& y, SSensorBase* accelerometer, double smoothing);
    // 1 when each of the first n raw values is neither 2147483647 nor 0.
    virtual int AllAxesValid(int n);

    // Sizes the history and empties every record.
    void ResetHistory(int length);
    int CountFilledHistory() const;

    int setResetOffset[3] = {0, 0, 0};
    TVec<SSensorSample> history;
};

class SSensorAccel : public SSensorCompass {
public:
    SSensorAccel() : SSensorCompass(Accelerometer) {}
    double GetValue(int axis) override;
};

class SSensorPresure : public SSensorBase {
public:
    SSensorPresure() : SSensorBase(Pressure) {}
};

class SSensorTemperature : public SSensorBase {
public:
    SSensorTemperature() : SSensorBase(Temperature) {}
    double valueAtRefresh = 0.0; // axis 0 at the last set/reset offset refresh
};

// The heading smoothing state, shared by the process: forgotten for tests and new sessions.
void ResetHeadingSmoothing();

// The heading of axis 1 as a unit vector (x, y) = (sin H, cos H), H clockwise from the field's
// level direction: `field` and the gravity reaction `gravity` (pointing up) as the unit measures
// them, axis 0 to the side, 1 forward, 2 down. Exact at any tilt short of axis 1 upright; false
// when gravity is missing or the field or the forward axis has no level part.
bool LevelHeadingVector(const double field[3], const double gravity[3], double& x, double& y);
