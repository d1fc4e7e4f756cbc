/*
 * Keeps the four sensor channels, moves their calibration to and from a byte image, and fits the
 * compass ellipse. Saving builds the image with CalibrationBytes and writes it; loading reads a
 * file and passes its bytes to LoadCalibrationBytes, which fills the same channel fields.
 * FitCompassEllipse starts from the compass's present ranges and offsets and overwrites them only
 * when the fit is accepted. Reset clears the calibration of open channels, so a load or fit has to
 * come after it.
 */
#include "app/devices/sensor_calib_base.h"

#include "app/devices/numerics/nlsq_models.h"
#include "platform/files/file_modes.h"
#include "platform/time/tick_count.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Shifting the bits out gives little-endian bytes on a host of either byte order. 1.0, with bits
// 3FF0000000000000, is written as six 00 bytes, then F0 and 3F.
void PutDouble(std::string& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(bits >> (8 * i)));
}

// Needs eight readable bytes at p, with no alignment. Each byte is widened before the shift
// because an int cannot be shifted by 32 or more.
double GetDouble(const unsigned char* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The calibration numbers of one channel block, in file order.
struct Block {
    // 3 + 3 + 3 + 9 + 9 = 27 doubles, the 216 bytes of kBlockBytes.
    double range[3], zeroOff[3], refrOff[3], drift[9], rotation[9];
};

void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string& out, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have, which can exceed the buffer. Longer
    // text is cut to 255 characters, and a negative result adds nothing.
    if (n > 0)
        out.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

std::wstring RootPath(const std::wstring& fileName) {
    return L"\\" + fileName;
}

} // namespace

C_SensorCalibBase::C_SensorCalibBase()
    : accel(new SSensorAccel()), compass(new SSensorCompass()), pressure(new SSensorPresure()),
      temperature(new SSensorTemperature()) {}

C_SensorCalibBase::~C_SensorCalibBase() {
    delete accel;
    delete compass;
    delete pressure;
    delete temperature;
}

// The loops here run kind from 0 to 3 and use the result without a null test, so each of those
// values must keep its channel.
SSensorBase* C_SensorCalibBase::Channel(int kind) const {
    switch (kind) {
    case SSensorBase::Accelerometer:
        return accel;
    case SSensorBase::Compass:
        return compass;
    case SSensorBase::Pressure:
        return pressure;
    case SSensorBase::Temperature:
        return temperature;
    default:
        return nullptr;
    }
}

int C_SensorCalibBase::Reset(int length, int second) {
    historyLength = length;
    resetSecond = second;
    resetStart = GetTime(0.0);
    for (int kind = 0; kind < 4; ++kind) {
        SSensorBase* channel = Channel(kind);
        // A closed channel is skipped and keeps its means, extremes and calibration.
        if (!channel->open)
            continue;
        channel->ResetMeans();
        channel->ResetMinMax();
        channel->ResetCalibration();
    }
    if (accel->open)
        accel->ResetHistory(length);
    if (compass->open)
        compass->ResetHistory(length);
    return 1;
}

void C_SensorCalibBase::Wait(int ms) {
    // The test also keeps a negative wait from becoming a huge unsigned one: -1 would turn into
    // 4294967295 ms.
    if (ms > 0)
        devclock::Sleep(static_cast<uint32_t>(ms));
}

// The loops run over the channels' own arrays, so array sizes and loop order fix the file layout.
// They must match Block and the counts in LoadCalibrationBytes, or each later number shifts.
std::string C_SensorCalibBase::CalibrationBytes() const {
    std::string out;
    for (int kind = 0; kind < 4; ++kind) {
        const SSensorBase* c = Channel(kind);
        for (double v : c->range)
            PutDouble(out, v);
        for (double v : c->zeroOff)
            PutDouble(out, v);
        for (double v : c->refrOff)
            PutDouble(out, v);
        for (double v : c->drift)
            PutDouble(out, v);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                PutDouble(out, c->rotation(i, j));
    }
    static const char* const titles[4] = {"Accelerometer", "Compass", "Pressure", "Temperature"};
    static const char* const axes[3] = {"X", "Y", "Z"};
    for (int kind = 0; kind < 4; ++kind) {
        const SSensorBase* c = Channel(kind);
        AppendFormat(out, "%s\r\n", titles[kind]);
        // The report prints six significant digits, so exact values exist only in the binary part.
        for (int i = 0; i < 3; ++i)
            AppendFormat(out, "%s  Range = %10g  Zero Off = %10g  Refr Off = %10g\r\n", axes[i], c->range[i],
                         c->zeroOff[i], c->refrOff[i]);
        // Drift and rotation are reported for the first two kinds only, though the binary part
        // holds them for all four.
        if (kind <= SSensorBase::Compass) {
            AppendFormat(out, "%s  Drift = %10g  %10g  %10g\r\n", " ", c->drift[0], c->drift[1], c->drift[2]);
            AppendFormat(out, "Rot Matrix:\r\n");
            for (int i = 0; i < 3; ++i)
                AppendFormat(out, "   %10g  %10g  %10g\r\n", c->rotation(i, 0), c->rotation(i, 1), c->rotation(i, 2));
        }
    }
    return out;
}

// Anything after the first kBinaryBytes is not looked at, so a file with or without the report
// loads alike.
int C_SensorCalibBase::LoadCalibrationBytes(const unsigned char* data, size_t size) {
    if (data == nullptr || size < static_cast<size_t>(kBinaryBytes))
        return 0;
    // Everything is decoded first, so a short file leaves every channel as it was.
    Block blocks[4];
    const unsigned char* p = data;
    for (Block& b : blocks) {
        double* fields[5] = {b.range, b.zeroOff, b.refrOff, b.drift, b.rotation};
        const int counts[5] = {3, 3, 3, 9, 9};
        for (int f = 0; f < 5; ++f)
            for (int k = 0; k < counts[f]; ++k, p += 8)
                fields[f][k] = GetDouble(p);
    }
    for (int kind = 0; kind < 4; ++kind) {
        SSensorBase* c = Channel(kind);
        const Block& b = blocks[kind];
        std::memcpy(c->range, b.range, sizeof b.range);
        std::memcpy(c->zeroOff, b.zeroOff, sizeof b.zeroOff);
        std::memcpy(c->refrOff, b.refrOff, sizeof b.refrOff);
        std::memcpy(c->drift, b.drift, sizeof b.drift);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                c->rotation(i, j) = b.rotation[i * 3 + j];
    }
    noCalibrationFile = 0;
    return 1;
}

int C_SensorCalibBase::LoadCalibration(const std::wstring& fileName) {
    std::string bytes;
    if (!files::ReadBinaryFile(RootPath(fileName), bytes))
        return 0;
    return LoadCalibrationBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

int C_SensorCalibBase::SaveCalibration(const std::wstring& fileName) {
    return files::WriteBinaryFile(RootPath(fileName), CalibrationBytes()) ? 1 : 0;
}

// Parameters 0 to 2 are the inverse ranges, 3 to 5 the offsets, 6 and 7 the skew. Returns 0 with
// the channel's calibration unchanged when the model, the ranges, the point count or the fit does
// not qualify; the model's parameters may have been replaced by then.
int C_SensorCalibBase::FitCompassEllipse(int threeDimensional) {
    auto* model = dynamic_cast<C_NLsqEllipse2D*>(compass->model);
    if (model == nullptr || model->ParameterCount() < 8)
        return 0;
    const int axes = threeDimensional ? 3 : 2;
    for (int i = 0; i < axes; ++i)
        if (!(compass->range[i] > 0.0) || !std::isfinite(compass->range[i]))
            return 0;
    for (int i = 0; i < 3; ++i) {
        // A range of 500 gives scale 0.002 with bounds 0.0005 and 0.008, so the fitted range stays
        // between 125 and 2000. In a two-axis fit range[2] was not checked, hence the guard
        // against dividing by zero.
        const double scale = compass->range[i] > 0.0 ? 1.0 / compass->range[i] : 0.0;
        model->SetParameter(i, scale, 0.1 * scale, 0.25 * scale, 4.0 * scale);
        // Bounds and step by the offset's size, so a negative offset lies inside its bounds and is free.
        const double offset = compass->zeroOff[i];
        const double size = std::fabs(offset);
        model->SetParameter(3 + i, offset, 0.1 * size, -4.0 * size, 4.0 * size);
    }
    // Takes the third axis out of a two-axis fit; its range and offset are not read back below
    // either.
    if (!threeDimensional) {
        model->Parameter(2).value = 0.0;
        model->Parameter(2).stepSize = 0.0;
        model->Parameter(5).stepSize = 0.0;
    }
    for (int i = 6; i < 8; ++i)
        model->SetParameter(i, 0.0, model->skew ? 0.05 : 0.0, -1.0, 1.0);
    if (model->PointCount() < 31)
        return 0;
    const int result = model->Fit(10, C_NLsq::CholeskySolver, 0);
    // A fit that stopped on too many halvings is accepted like a converged one; other results
    // leave the calibration alone.
    if (result != C_NLsq::Converged && result != C_NLsq::TooManyHalvings)
        return 0;
    for (int i = 0; i < axes; ++i) {
        compass->range[i] = 1.0 / model->Parameter(i).value;
        compass->zeroOff[i] = model->Parameter(3 + i).value;
    }
    // These are the two drift slots ComputeHeadingVector uses as cross terms between its level
    // axes. Without skew they keep their earlier values.
    if (model->skew) {
        compass->drift[0] = -model->Parameter(6).value;
        compass->drift[1] = model->Parameter(7).value;
    }
    return 1;
}
