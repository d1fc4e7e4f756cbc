// The e-compass: the heading source of the position processing. Start brings up the sensor board
// (sensor_norvalt.h), loads its calibration (the user file, else the factory file, else the default
// calibration) and starts a thread that computes the device heading every 200 ms; GetHeading gives
// the latest, in degrees [0, 360), and 0 while the compass is not running or has no heading. The
// user-calibration dialog drives the board through the thin operations below while the heading
// thread is stopped; each does nothing (0, null) while the compass is not running.
#pragma once

#include "app/devices/sensor_channels.h"
#include "app/receiver/win_thread.h"

#include <atomic>
#include <memory>

class ECompass {
public:
    ECompass();
    virtual ~ECompass();
    ECompass(const ECompass&) = delete;
    ECompass& operator=(const ECompass&) = delete;

    // 1 when running (at once when it already was), 0 when the board cannot start.
    int Start();
    // 0 when not running.
    int Stop();
    // The latest heading in degrees, [0, 360); 0 when the compass is not running.
    virtual double GetHeading();
    unsigned char IsRunning();
    unsigned char IsCalibrationLoaded();

    // The user file, else the factory file, else the default calibration; 1/0.
    int LoadCalibration();
    int SaveUserCalibration();

    // Operations for the calibration dialog.
    int StopThread();
    int StartThread();
    SSensorCompass* GetCompassChannel();
    SSensorAccel* GetAccelerometerChannel();
    int ReadAll();
    int RefreshOffsets();
    int Lock();
    int Unlock();
    void Wait(int ms);
    void ResetMeans();
    void AccumulateMeans();
    double GetTemperature();
    void SetTemperatureReference();
    int IsSamplingTaskRunning();
    int StopSamplingTask();

    // The heading for a horizontal field direction (x, y): atan2(y, -x) in degrees - 90, in [0, 360).
    static double HeadingFromVector(double x, double y);

    class ProcessThreadHandler : public IThreadHandler {
    public:
        int Run() override;
        void RequestStop() override { stop_.store(1); }
        double Heading();

    private:
        std::atomic<int> stop_{0};
        double heading_ = 0.0;
        CriticalSection section_;
    };

private:
    std::unique_ptr<WinThread> thread_;
    ProcessThreadHandler handler_;
};
