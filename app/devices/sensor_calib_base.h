// C_SensorCalibBase: the four channels of the sensor board with their calibration files
// "SensorUserCalib.bin" and "SensorFactCalib.bin" in the device's root folder, and the fit of the
// magnetometer ellipse. The board-specific operations (reads, power, set/reset pulses, time, lock)
// are virtual with neutral defaults here; C_SensorNorvalt (sensor_norvalt.h) implements them.
//
// Calibration file: 864 bytes of little-endian IEEE doubles, four blocks of 216 bytes in the order
// accelerometer, compass, pressure, temperature, each: Range x y z, Zero Off x y z, Refr Off x y z,
// drift 0..8, rotation row-major; then a text report ("\r\n" line ends) that the reader ignores.
#pragma once

#include "app/devices/sensor_channels.h"

#include <string>

class C_SensorCalibBase {
public:
    static constexpr int kBlockBytes = 216;
    static constexpr int kBinaryBytes = 4 * kBlockBytes;

    C_SensorCalibBase();
    virtual ~C_SensorCalibBase();
    C_SensorCalibBase(const C_SensorCalibBase&) = delete;
    C_SensorCalibBase& operator=(const C_SensorCalibBase&) = delete;

    virtual void Reserved() {}
    virtual int Reserved1() { return 0; }
    virtual int Reserved2() { return 0; }
    virtual int Reserved3() { return 0; }
    // Returns the open channels to the uncalibrated state; the compass and accelerometer histories
    // get `historyLength` empty records.
    virtual int Reset(int historyLength, int second);
    // Waits ms milliseconds of the tick count (sleeping, not spinning).
    virtual void Wait(int ms);
    virtual int SetResetPulse(int) { return 1; }
    virtual double GetTime(double) { return 0.0; }
    virtual double GetBatteryPercent() { return 0.0; }
    virtual int ReadAll(int) { return 0; }
    virtual int Enable(int) { return 1; }
    virtual int RefreshSetResetOffsets() { return 1; }
    virtual int Lock() { return 0; }
    // Loads "\<fileName>"; 1 when all 864 bytes were read. A failed load changes no channel.
    virtual int LoadCalibration(const std::wstring& fileName);
    // Saves the binary part and the text report to "\<fileName>" (through a temporary file).
    virtual int SaveCalibration(const std::wstring& fileName);
    virtual int InitDefaultCalibration() { return 0; }
    virtual int Unlock() { return 0; }

    // The same on bytes: a load from a file's contents, and the file's contents.
    int LoadCalibrationBytes(const unsigned char* data, size_t size);
    std::string CalibrationBytes() const;

    // Fits the compass's ellipse model (two axes, or three) and takes its ranges, offsets and skew.
    int FitCompassEllipse(int threeDimensional);

    SSensorAccel* Accelerometer() const { return accel; }
    SSensorCompass* Compass() const { return compass; }
    SSensorPresure* PressureChannel() const { return pressure; }
    SSensorTemperature* TemperatureChannel() const { return temperature; }
    SSensorBase* Channel(int kind) const;

    int refreshBusy = 0;
    int noCalibrationFile = 1;
    double resetStart = 0.0;
    int historyLength = 0;
    int resetSecond = 0;
    SSensorAccel* accel;
    SSensorCompass* compass;
    SSensorPresure* pressure;
    SSensorTemperature* temperature;
};
