// CUserCalibrationDlg ("User Calibration"): leads the user through the e-compass calibration. The unit
// lies flat and is turned slowly, following an arrow that moves 1.5 degrees per 83-ms tick around a
// compass rose; the sensors are sampled every twelfth tick and the 20 sectors of 18 degrees turn dark
// blue as they are covered (pass 0 takes sectors 0, 3, ..., 15, pass 1 the even ones but 18, later
// passes all). Then the unit is placed face down. From the samples the magnetometer's and the
// accelerometer's ranges and offsets are derived, the magnetometer ellipse is fitted and the user
// calibration "SensorUserCalib.bin" is saved; a failure reloads the stored calibration. The e-compass's
// heading thread is stopped for the whole dialog and restarted when it closes.
#pragma once

#include "app/devices/e_compass.h"
#include "platform/gdi/device_context.h"
#include "platform/ui/dialog.h"

#include <memory>

class CUserCalibrationDlg : public ui::Dialog {
public:
    static constexpr int kTimerId = 1;

    CUserCalibrationDlg(ECompass& compass, ui::Window* parent = nullptr);
    ~CUserCalibrationDlg() override;

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnTimer(int id) override;
    void OnStart();

    // Whether a sector is taken in a pass (sectors: the sector count).
    static bool SectorTaken(int sector, int pass, int sectors);

    // The drawing: into the memory context, then to the screen.
    void Draw(gdi::DeviceContext& dc);
    const gdi::Rect& DrawingArea() const { return area_; }
    int TickCounter() const { return tick_; }
    int SampleCounter() const { return samples_; }
    bool TimerRunning() const { return timer_ != 0; }
    static int PassCounter();

private:
    class Rose;
    void KillCalibrationTimer();
    void MoveOnFirstPaint();
    // The face-down step and what follows it; ends the dialog.
    void FaceDown();
    void FailurePath();
    void EndPath();

    ECompass& compass_;
    double degreesPerTick_ = 1.5;
    int ticksPerSector_ = 12;
    int sectors_ = 20;
    int tick_ = 0;
    int samples_ = 0;
    double zSumCompass_ = 0.0;
    double zSumAccel_ = 0.0;
    double referenceAngle_ = 0.0;
    unsigned timer_ = 0;
    int done_ = 0;
    int firstRun_ = 0;
    int firstPaint_ = 1;
    gdi::Rect area_;
    std::unique_ptr<gdi::MemoryContext> memory_;
    gdi::Font font_;
    std::unique_ptr<Rose> rose_;
};
