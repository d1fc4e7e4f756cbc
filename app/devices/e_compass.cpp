/*
 * Turns sensor board readings into a heading and controls the board's start, stop and calibration.
 * Start brings the board up, loads a calibration and starts the thread, whose handler reads the
 * board and stores each heading under a lock for GetHeading to pick up. The running flag is shared
 * by every ECompass in the process, and the board operations pass through RunningBoard, which
 * clears the flag once the board is gone. StopThread and StartThread pause and resume the heading
 * while the board stays on.
 */
#include "app/devices/e_compass.h"

#include "app/devices/sensor_norvalt.h"
#include "platform/time/tick_count.h"

#include <cmath>

namespace {

// Process-wide, as the board is.
std::atomic<unsigned char> running{0};
// Tells whether the last load found a calibration file; the default calibration leaves it 0, and
// Stop does not change it.
std::atomic<unsigned char> calibrationLoaded{0};

constexpr int kHeadingPeriodMs = 200;

// The board while the compass runs; no board stops the compass.
C_SensorNorvalt* RunningBoard() {
    if (!running.load())
        return nullptr;
    C_SensorNorvalt* board = SensorBoard();
    if (board == nullptr)
        running.store(0);
    return board;
}

} // namespace

double ECompass::HeadingFromVector(double x, double y) {
    // The angle minus 90 lies between -270 and 90, so adding 360 once is enough. (1, 0) gives 180
    // - 90 = 90, and (-1, 0) gives 0 - 90 = -90, which becomes 270.
    double heading = std::atan2(y, -x) * 57.2957795130823 - 90.0;
    if (heading < 0.0)
        heading += 360.0;
    // A heading a hair below 0 rounds to 360 when turned positive.
    if (heading >= 360.0)
        heading -= 360.0;
    return heading;
}

int ECompass::ProcessThreadHandler::Run() {
    while (!stop_.load()) {
        // With no board these values stand, and (0, 1) gives heading 0.
        double x = 0.0, y = 1.0;
        if (C_SensorNorvalt* board = SensorBoard()) {
            board->ReadAll(-1);
            board->Compass()->ComputeHeadingVector(x, y, board->Accelerometer(), 0.5);
        }
        const double heading = HeadingFromVector(x, y);
        {
            // Taken only for the store, so that GetHeading never waits for a board reading.
            CriticalSection::Lock lock(section_);
            heading_ = heading;
        }
        devclock::Sleep(kHeadingPeriodMs);
    }
    // The same handler serves the next thread too; a flag left at 1 would end that thread before
    // its first reading.
    stop_.store(0);
    return 0;
}

double ECompass::ProcessThreadHandler::Heading() {
    CriticalSection::Lock lock(section_);
    return heading_;
}

ECompass::ECompass() = default;

ECompass::~ECompass() {
    Stop();
}

int ECompass::Start() {
    if (running.load())
        return 1;
    if (!SensorStart(0))
        return 0;
    // Must precede LoadCalibration, which goes through RunningBoard and would return 0 with the
    // flag still clear.
    running.store(1);
    C_SensorNorvalt* board = SensorBoard();
    board->Enable(1);
    board->RefreshSetResetOffsets();
    LoadCalibration();
    thread_ = std::make_unique<WinThread>(handler_);
    devclock::Sleep(100);
    return thread_->IsRunning() ? 1 : 0;
}

int ECompass::Stop() {
    if (!running.load())
        return 0;
    // Cleared first, so that GetHeading and the board operations already answer 0 or null during
    // the shutdown.
    running.store(0);
    if (thread_) {
        thread_->RequestStop();
        // The heading thread fetches the board without looking at the running flag, so it has to
        // end before the board is disabled and stopped.
        thread_->Wait(kInfinite);
        thread_.reset();
    }
    if (C_SensorNorvalt* board = SensorBoard())
        board->Enable(0);
    SensorStop();
    return 1;
}

double ECompass::GetHeading() {
    if (!running.load())
        return 0.0;
    return handler_.Heading();
}

unsigned char ECompass::IsRunning() {
    // Called for its side effect: it clears the flag when the board has gone.
    RunningBoard();
    return running.load();
}

unsigned char ECompass::IsCalibrationLoaded() {
    return calibrationLoaded.load();
}

int ECompass::LoadCalibration() {
    C_SensorNorvalt* board = RunningBoard();
    if (board == nullptr)
        return 0;
    // Held over all the attempts, from the user file to the default calibration.
    board->Lock();
    int loaded = board->LoadCalibration(L"SensorUserCalib.bin");
    if (!loaded)
        loaded = board->LoadCalibration(L"SensorFactCalib.bin");
    calibrationLoaded.store(loaded ? 1 : 0);
    // With neither file but a successful default, this returns 1 while IsCalibrationLoaded answers
    // 0.
    const int result = loaded ? 1 : (board->InitDefaultCalibration() ? 1 : 0);
    board->Unlock();
    return result;
}

int ECompass::SaveUserCalibration() {
    C_SensorNorvalt* board = RunningBoard();
    if (board == nullptr)
        return 0;
    board->Lock();
    const int result = board->SaveCalibration(L"SensorUserCalib.bin");
    board->Unlock();
    return result;
}

int ECompass::StopThread() {
    if (RunningBoard() == nullptr)
        return 0;
    // A repeated call finds no thread and still returns 1.
    if (thread_) {
        thread_->RequestStop();
        thread_->Wait(kInfinite);
        thread_.reset();
    }
    return 1;
}

int ECompass::StartThread() {
    if (RunningBoard() == nullptr)
        return 0;
    // An existing thread is kept, and only its state is reported.
    if (!thread_) {
        thread_ = std::make_unique<WinThread>(handler_);
        devclock::Sleep(100);
    }
    return thread_->IsRunning() ? 1 : 0;
}

SSensorCompass* ECompass::GetCompassChannel() {
    C_SensorNorvalt* board = RunningBoard();
    return board != nullptr ? board->Compass() : nullptr;
}

SSensorAccel* ECompass::GetAccelerometerChannel() {
    C_SensorNorvalt* board = RunningBoard();
    return board != nullptr ? board->Accelerometer() : nullptr;
}

int ECompass::ReadAll() {
    C_SensorNorvalt* board = RunningBoard();
    return board != nullptr && board->ReadAll(-1) != 0 ? 1 : 0;
}

int ECompass::RefreshOffsets() {
    C_SensorNorvalt* board = RunningBoard();
    return board != nullptr ? board->RefreshSetResetOffsets() : 0;
}

int ECompass::Lock() {
    C_SensorNorvalt* board = RunningBoard();
    return board != nullptr ? board->Lock() : 0;
}

int ECompass::Unlock() {
    C_SensorNorvalt* board = RunningBoard();
    return board != nullptr ? board->Unlock() : 0;
}

void ECompass::Wait(int ms) {
    if (C_SensorNorvalt* board = RunningBoard())
        board->Wait(ms);
}

void ECompass::ResetMeans() {
    C_SensorNorvalt* board = RunningBoard();
    if (board == nullptr)
        return;
    for (int kind = 0; kind < 4; ++kind)
        board->Channel(kind)->ResetMeans();
}

void ECompass::AccumulateMeans() {
    C_SensorNorvalt* board = RunningBoard();
    if (board == nullptr)
        return;
    for (int kind = 0; kind < 4; ++kind) {
        SSensorBase* c = board->Channel(kind);
        if (c->open)
            c->AccumulateMean(c->raw[0], c->raw[1], c->raw[2]);
    }
}

double ECompass::GetTemperature() {
    C_SensorNorvalt* board = RunningBoard();
    return board != nullptr ? board->TemperatureChannel()->GetValue(0) : 0.0;
}

void ECompass::SetTemperatureReference() {
    // The latest raw reading becomes the zero offset, so the channel should have been read before.
    if (C_SensorNorvalt* board = RunningBoard())
        board->TemperatureChannel()->zeroOff[0] = board->TemperatureChannel()->raw[0];
}

int ECompass::IsSamplingTaskRunning() {
    return RunningBoard() != nullptr ? IsSensorSamplingRunning() : 0;
}

int ECompass::StopSamplingTask() {
    return RunningBoard() != nullptr ? StopSensorSampling() : 0;
}
