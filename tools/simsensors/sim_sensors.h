// The simulated sensor board: serves the stream drivers of one board kind as FIFO pairs in a device
// root's Devices folder and answers the board's I/O control requests from a script of the unit's
// motion and of the sensors' errors. Readings are built in raw counts and sent through the inverse
// of each board kind's conversions, so the driver's conversions bring back exactly these counts.
//
// The unit's frame: heading H (degrees, clockwise from north), pitch p and roll r (degrees; face
// down adds 180 to the roll). The level field (-Fh sin H, Fh cos H, Fv) and the gravity reaction
// (0, 0, -G) are turned into the unit's frame by Ry(p)^T Rx(r)^T (Rx about axis 0 first, then Ry
// about axis 1, which leaves axis 1 on the heading H).
// The magnetometer then gives, for polarity s (+1 after a set pulse, -1 after a reset pulse),
//   raw_i = B_i + s (hardIron_i + f_i),  f = (-scale_0 m_0, scale_1 (m_1 + skew m_0), scale_2 m_2),
// and the accelerometer raw = accelOffset + gravity reaction; both plus seeded Gaussian noise.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace simsensors {

struct SensorScript {
    int boardKind = 0; // 0..3: which drivers are served and which conversions apply
    double heading = 0.0, pitch = 0.0, roll = 0.0;
    double headingStepPerRead = 0.0;   // degrees added after each compass read
    double headingRatePerSecond = 0.0; // degrees per second of host time
    double fieldHorizontal = 1.0, fieldVertical = 0.8;
    double scale[3] = {1000.0, 1000.0, 1000.0}; // counts per unit field
    double hardIron[3] = {0.0, 0.0, 0.0};
    double skew = 0.0;
    int setResetOffset[3] = {0, 0, 0}; // the bridge offset B
    double gravity = 1000.0;           // counts
    double accelOffset[3] = {0.0, 0.0, 0.0};
    double noise = 0.0; // standard deviation of the added noise, counts
    uint32_t seed = 1;
    bool faceDown = false;
    int missingAxis = -1; // a compass axis reported as no value (or out of range)
    int zeroAxis = -1;    // a compass axis reported as exactly 0
    bool powered = false;
};

struct LoggedRequest {
    std::string device;
    uint32_t code = 0;
    std::vector<uint8_t> input;
    uint32_t outputCapacity = 0;
};

class SimSensors {
public:
    explicit SimSensors(const SensorScript& script);
    ~SimSensors();
    SimSensors(const SimSensors&) = delete;
    SimSensors& operator=(const SimSensors&) = delete;

    // Makes the FIFO pairs of the board kind in <deviceRoot>/Devices and serves them. False when a
    // FIFO cannot be made or opened.
    bool Start(const std::string& deviceRoot);
    // Stops serving and removes the FIFOs it made.
    void Stop();

    // The drivers a board kind serves, e.g. {"GSR1", "ECM1", "BAR1"} for kind 0.
    static std::vector<std::string> DeviceNames(int boardKind);

    // The script under the simulator's lock: a copy, or a change applied between two requests.
    SensorScript Script();
    template <class F> void Change(F&& change) {
        std::lock_guard<std::mutex> lock(mutex_);
        change(script_);
    }
    std::vector<LoggedRequest> Requests();
    void ClearRequests();
    int CompassReads();
    // The true heading now, degrees in [0, 360).
    double TrueHeading();
    // The current compass and accelerometer readings in raw counts (no noise, polarity +1).
    void IdealReadings(double compass[3], double accel[3]);

private:
    struct Served;
    void Serve(Served& served);
    std::vector<uint8_t> Answer(const std::string& device, uint32_t code, const std::vector<uint8_t>& input,
                                uint32_t capacity, int32_t& result);
    void Readings(double compass[3], double accel[3], int polarity, bool withNoise);
    double HeadingNow() const;

    std::mutex mutex_;
    SensorScript script_;
    std::mt19937 random_;
    int polarity_ = 1;
    int compassReads_ = 0;
    std::chrono::steady_clock::time_point lastRead_{};
    std::vector<LoggedRequest> requests_;
    std::vector<std::unique_ptr<Served>> served_;
    std::atomic<bool> stop_{false};
};

} // namespace simsensors
