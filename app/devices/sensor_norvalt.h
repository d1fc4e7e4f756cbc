// C_SensorNorvalt: the handheld's sensor board, a process-wide singleton made by SensorStart and
// deleted by SensorStop. Its constructor probes the stream drivers (stream_device.h) and opens one
// per channel; the board kind found decides the request codes and the conversions of the raw reads:
//   kind 0: "GSR1:" accelerometer, "ECM1:" compass, "BAR1:" pressure and temperature;
//   kind 1: "EMS1:" accelerometer (when "GSR1:" does not open);
//   kind 2: "ACC1:" accelerometer, exclusive (when neither opens), compass "ECM1:", else "CPS1:";
//   kind 3: "GSR1:" accelerometer with "CPS1:" compass (when "ECM1:" does not open).
// Pressure and temperature share one handle and are never read. The magnetometer's set/reset
// offsets are refreshed about 2 s after the first read and then every 5 minutes (never on kinds 1
// and 2). Time and waits go through platform/time's tick count. Board access is under its lock
// (re-entrant, depth counted).
#pragma once

#include "app/devices/sensor_calib_base.h"
#include "app/receiver/win_thread.h"

#include <cstdint>

class C_SensorNorvalt : public C_SensorCalibBase {
public:
    C_SensorNorvalt();
    ~C_SensorNorvalt() override;

    int SetResetPulse(int direction) override;
    double GetTime(double base) override;
    // The battery's percent from /sys/class/power_supply; 255 (unknown) without a battery.
    double GetBatteryPercent() override;
    // Reads one channel (0..3) or all (-1, or above 3).
    int ReadAll(int channel) override;
    int Enable(int on) override;
    int RefreshSetResetOffsets() override;
    int Lock() override;
    int InitDefaultCalibration() override;
    int Unlock() override;
    virtual void Reserved4() {}

    // Reads one axis triple of the compass or the accelerometer into raw (no value on failure).
    int ReadCompassRaw(int raw[3]);
    int ReadAccelerometerRaw(int raw[3]);

private:
    int EnsureSensorPower();
    int SetCompassPower(int on);

    CriticalSection section_;
};

// The board kind found by the last probe (0..3).
int SensorBoardKind();
// The board, or null.
C_SensorNorvalt* SensorBoard();
// The lock depth (Lock minus Unlock calls), for checks.
int SensorLockDepth();
// The power state last set by Enable.
int SensorEnabled();
// The result of the calibration load SensorStart did.
int SensorCalibrationLoaded();

// Creates the board when there is none and checks its channels; with loadCalibration set, loads
// "SensorUserCalib.bin", else "SensorFactCalib.bin" (failing when neither loads). 1/0; on failure
// no board remains.
int SensorStart(int loadCalibration);
// Powers the board down, closes its drivers and deletes it. 1/0.
int SensorStop();
// Constructs the board (which probes) when none exists.
void CreateSensorBoard();
// The background sampling task: never started by the program, so always idle.
int IsSensorSamplingRunning();
int StopSensorSampling();

// The battery percent from a power-supply folder (the system's by default), 255 without a battery.
double BatteryPercentFrom(const char* powerSupplyFolder);
