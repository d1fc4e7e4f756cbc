/*
 * Plays the part of a sensor board for programs that talk to its drivers over FIFOs. Start makes a
 * request and a reply FIFO per device and runs one thread on each pair. A thread cuts the incoming
 * bytes into requests, Answer turns each into a result and output bytes, and the encoded reply
 * goes back. Readings computes the counts from the script, which Answer then rounds and packs for
 * the board kind. The script, noise generator, polarity and request log are shared by all threads
 * and guarded by one mutex, so requests are answered one at a time.
 */
#include "tools/simsensors/sim_sensors.h"

#include "platform/devices/stream_frames.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

namespace simsensors {

namespace {

constexpr double kDegree = 0.017453292519943295;

// Request codes of the board drivers.
constexpr uint32_t kCompassPower = 0x42F3C;
constexpr uint32_t kCompassRead = 0x42F30;
constexpr uint32_t kCompassPowerCheck = 0x42F44;
constexpr uint32_t kResetPulse = 0x42F40;
constexpr uint32_t kSetPulse = 0x42F4C;
constexpr uint32_t kAccelRead0 = 0x43070;
constexpr uint32_t kAccelRead1 = 0x430C0;
constexpr uint32_t kAccelRead3 = 0x01012F8C;
constexpr uint32_t kAccelOn3 = 0x01012FE0;
constexpr uint32_t kAccelOff3 = 0x01012FE4;
constexpr uint32_t kCompassRead23 = 0x01014E28;
constexpr uint32_t kCompassStatus23 = 0x01014E24;
constexpr uint32_t kAccelRead2 = 11;

void PutI32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void PutI16(std::vector<uint8_t>& out, int v) {
    // Clamps instead of wrapping, so 40000 goes out as 32767 (bytes FF 7F) and keeps its sign.
    const int16_t s = static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
}
// Stays one short of both int limits. INT_MAX is thus free to mark a missing axis, and a rounded
// count can be negated without overflow.
int Round(double v) {
    if (v > INT_MAX - 1.0)
        return INT_MAX - 1;
    if (v < INT_MIN + 1.0)
        return INT_MIN + 1;
    return static_cast<int>(std::lround(v));
}

// The level-frame vector w seen in the unit's frame: Ry(p)^T Rx(r)^T w.
void ToUnit(const double w[3], double pitch, double roll, double out[3]) {
    // Example: at pitch 90 and roll 0, (0, 0, -1000) becomes (1000, 0, 0).
    const double cp = std::cos(pitch * kDegree), sp = std::sin(pitch * kDegree);
    const double cr = std::cos(roll * kDegree), sr = std::sin(roll * kDegree);
    // Rx^T = [1 0 0; 0 cr -sr; 0 sr cr]
    const double t0 = w[0], t1 = cr * w[1] - sr * w[2], t2 = sr * w[1] + cr * w[2];
    // Ry^T = [cp 0 -sp; 0 1 0; sp 0 cp]
    out[0] = cp * t0 - sp * t2;
    out[1] = t1;
    out[2] = sp * t0 + cp * t2;
}

} // namespace

// One device's FIFO pair and its thread. A descriptor of -1 means not opened, which Stop relies on
// when it cleans up after a failed Start.
struct SimSensors::Served {
    std::string name;
    std::string requestPath, replyPath;
    int requestFd = -1, replyFd = -1;
    std::thread thread;
};

// The generator is seeded only here; changing the script's seed later has no effect on the noise.
SimSensors::SimSensors(const SensorScript& script) : script_(script), random_(script.seed) {}

// The threads use this object's members, so they must be joined before those are destroyed.
SimSensors::~SimSensors() {
    Stop();
}

// Answer compares against these same names, so a renamed device must be changed in both places.
// Kinds other than 1 to 3 get the kind 0 list.
std::vector<std::string> SimSensors::DeviceNames(int boardKind) {
    switch (boardKind) {
    case 1:
        return {"EMS1", "ECM1", "BAR1"};
    case 2:
        return {"ACC1", "CPS1", "BAR1"};
    case 3:
        return {"GSR1", "CPS1", "BAR1"};
    default:
        return {"GSR1", "ECM1", "BAR1"};
    }
}

// The mkdir results are ignored because the folders may already exist; a folder that could not be
// made shows up as a failing mkfifo. Call Stop before starting again, since assigning to a
// std::thread that is still joinable terminates the program.
bool SimSensors::Start(const std::string& deviceRoot) {
    const std::string folder = deviceRoot + "/Devices";
    ::mkdir(deviceRoot.c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    stop_.store(false);
    // The kind is read once for the names. A later change of boardKind alters the answers but not
    // the set of FIFOs.
    for (const std::string& name : DeviceNames(script_.boardKind)) {
        auto served = std::make_unique<Served>();
        served->name = name;
        served->requestPath = folder + "/" + name;
        served->replyPath = folder + "/" + name + ".reply";
        // mkfifo fails on an existing path, so one left by an earlier run is removed first.
        for (const std::string& path : {served->requestPath, served->replyPath}) {
            ::unlink(path.c_str());
            if (::mkfifo(path.c_str(), 0600) != 0) {
                Stop();
                return false;
            }
        }
        // Read-write opens never block and keep both ends alive for the whole run.
        served->requestFd = ::open(served->requestPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        served->replyFd = ::open(served->replyPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (served->requestFd < 0 || served->replyFd < 0) {
            // Handed over before Stop so that whichever descriptor did open is closed and both
            // paths are removed.
            served_.push_back(std::move(served));
            Stop();
            return false;
        }
        served_.push_back(std::move(served));
    }
    // Threads start only once every device is ready, so the failure exits above have none to join.
    for (auto& served : served_)
        served->thread = std::thread([this, s = served.get()] { Serve(*s); });
    return true;
}

// The flag is set before the first join, so all threads wind down together. Descriptors are closed
// only after the join, as the thread still uses them. A second call finds an empty list and does
// nothing.
void SimSensors::Stop() {
    stop_.store(true);
    for (auto& served : served_) {
        if (served->thread.joinable())
            served->thread.join();
        if (served->requestFd >= 0)
            ::close(served->requestFd);
        if (served->replyFd >= 0)
            ::close(served->replyFd);
        ::unlink(served->requestPath.c_str());
        ::unlink(served->replyPath.c_str());
    }
    served_.clear();
}

void SimSensors::Serve(Served& served) {
    // Bytes carried over between reads: one read may end inside a request or bring several.
    std::vector<uint8_t> pending;
    while (!stop_.load()) {
        pollfd p{served.requestFd, POLLIN, 0};
        // The 20 ms timeout bounds how long an idle thread takes to notice stop_.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        uint8_t buffer[512];
        const ssize_t n = ::read(served.requestFd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        pending.insert(pending.end(), buffer, buffer + n);
        for (;;) {
            devices::StreamRequest request;
            size_t consumed = 0;
            const devices::FrameStatus status =
                devices::DecodeRequest(pending.data(), pending.size(), request, consumed);
            if (status == devices::FrameStatus::Incomplete)
                break;
            // Drops everything pending, including any good request behind the bad one; decoding
            // resumes with the next bytes read.
            if (status == devices::FrameStatus::Invalid) {
                pending.clear();
                break;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(consumed));
            devices::StreamReply reply;
            reply.output = Answer(served.name, request.code, request.input, request.outputCapacity, reply.result);
            const std::vector<uint8_t> frame = devices::EncodeReply(reply);
            size_t written = 0;
            // A full FIFO makes the write fail at once, so it is retried after a millisecond.
            // Testing stop_ here keeps a client that never reads from blocking Stop.
            while (written < frame.size() && !stop_.load()) {
                const ssize_t w = ::write(served.replyFd, frame.data() + written, frame.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                else
                    ::usleep(1000);
            }
        }
    }
}

// Does not lock; the caller must hold mutex_. A script heading of -30 gives 330, and 725 gives 5.
double SimSensors::HeadingNow() const {
    double h = std::fmod(script_.heading, 360.0);
    return h < 0 ? h + 360.0 : h;
}

// The caller must hold mutex_, since this reads the script and may advance random_. Example with
// default scales, unit flat, heading 90: the field is (-1, 0, 0.8), so the compass gives (1000, 0,
// 800) and the accelerometer (0, 0, -1000).
void SimSensors::Readings(double compass[3], double accel[3], int polarity, bool withNoise) {
    const SensorScript& s = script_;
    const double h = HeadingNow() * kDegree;
    const double roll = s.roll + (s.faceDown ? 180.0 : 0.0);
    const double field[3] = {-s.fieldHorizontal * std::sin(h), s.fieldHorizontal * std::cos(h), s.fieldVertical};
    const double up[3] = {0.0, 0.0, -s.gravity};
    double m[3], a[3];
    ToUnit(field, s.pitch, roll, m);
    ToUnit(up, s.pitch, roll, a);
    const double f[3] = {-s.scale[0] * m[0], s.scale[1] * (m[1] + s.skew * m[0]), s.scale[2] * m[2]};
    // The distribution needs a positive deviation, so 1.0 fills in when noise is off; nothing is
    // drawn from it then.
    std::normal_distribution<double> noise(0.0, s.noise > 0.0 ? s.noise : 1.0);
    for (int i = 0; i < 3; ++i) {
        // Polarity flips the field and hard iron but not the offset. With offset 200, hard iron 50
        // and field part 1000, a set pulse gives 1250 and a reset pulse -850: half the sum is the
        // offset, half the difference 1050.
        compass[i] = s.setResetOffset[i] + polarity * (s.hardIron[i] + f[i]);
        accel[i] = s.accelOffset[i] + a[i];
        if (withNoise && s.noise > 0.0) {
            // Compass and accelerometer draws alternate on one generator, so a read of either
            // sensor shifts the noise the other gets next.
            compass[i] += noise(random_);
            accel[i] += noise(random_);
        }
    }
}

// A refused request leaves result at 0 and the output empty, but is still logged.
std::vector<uint8_t> SimSensors::Answer(const std::string& device, uint32_t code, const std::vector<uint8_t>& input,
                                        uint32_t capacity, int32_t& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({device, code, input, capacity});
    SensorScript& s = script_;
    result = 0;
    std::vector<uint8_t> out;
    const bool compassDevice = device == "ECM1" || device == "CPS1";
    const bool accelDevice = device == "GSR1" || device == "EMS1" || device == "ACC1";
    auto compassRaw = [&](int raw[3]) {
        if (s.headingRatePerSecond != 0.0) {
            const auto now = std::chrono::steady_clock::now();
            // The first read only records the time, as there is no interval yet. After that, 10
            // degrees per second and reads 0.5 s apart add 5 degrees each.
            if (lastRead_ != std::chrono::steady_clock::time_point{})
                s.heading += s.headingRatePerSecond * std::chrono::duration<double>(now - lastRead_).count();
            lastRead_ = now;
        }
        double c[3], a[3];
        Readings(c, a, polarity_, true);
        for (int i = 0; i < 3; ++i)
            raw[i] = Round(c[i]);
        ++compassReads_;
        // Added after the reading, so the first read sees the script's starting heading.
        s.heading += s.headingStepPerRead;
    };
    auto accelRaw = [&](int raw[3]) {
        double c[3], a[3];
        Readings(c, a, polarity_, true);
        for (int i = 0; i < 3; ++i)
            raw[i] = Round(a[i]);
    };
    if (compassDevice) {
        switch (code) {
        case kCompassPower:
            if (input.size() != 1 || s.boardKind > 1)
                return out;
            s.powered = input[0] != 0;
            result = 1;
            return out;
        // Here the result itself is the power state, so 0 means off as well as refused.
        case kCompassPowerCheck:
            result = s.powered && s.boardKind <= 1 ? 1 : 0;
            return out;
        case kResetPulse:
        case kSetPulse:
            if (!s.powered)
                return out;
            // The polarity lasts until the next pulse, through power changes too.
            polarity_ = code == kSetPulse ? 1 : -1;
            result = 1;
            return out;
        case kCompassRead: {
            if (!s.powered || s.boardKind > 1)
                return out;
            int raw[3];
            compassRaw(raw);
            // Zeroes the raw count before conversion, so the word sent for kind 1 is the
            // conversion's constant, not 0.
            if (s.zeroAxis >= 0)
                raw[s.zeroAxis] = 0;
            if (s.boardKind == 0) {
                if (capacity < 12)
                    return out;
                if (s.missingAxis >= 0)
                    raw[s.missingAxis] = INT_MAX;
                for (int v : raw)
                    PutI32(out, v);
            } else {
                if (capacity < 6)
                    return out;
                // x = 23000 - s1, y = s0 + 18000, z = 22000 - s2
                PutI16(out, raw[1] - 18000);
                // The first two words are swapped: axis 1 goes first, then axis 0. Counts (500,
                // -200, 300) are sent as -18200, 22500, 21700, and 23000 - 22500 gives back 500.
                PutI16(out, 23000 - raw[0]);
                PutI16(out, 22000 - raw[2]);
            }
            result = 1;
            return out;
        }
        case kCompassRead23: {
            // Board kind 2 has no power request: its compass is always on.
            if ((!s.powered && s.boardKind != 2) || capacity < 6)
                return out;
            int raw[3];
            compassRaw(raw);
            if (s.zeroAxis >= 0)
                raw[s.zeroAxis] = 0;
            // x = 22770 - s0, y = s1 + 18180, z = s2 + 21780
            PutI16(out, 22770 - raw[0]);
            // Counts (500, -200, 300) are sent as 22270, -18380, -21480.
            PutI16(out, raw[1] - 18180);
            PutI16(out, raw[2] - 21780);
            result = 1;
            return out;
        }
        case kCompassStatus23:
            if ((!s.powered && s.boardKind != 2) || capacity < 2)
                return out;
            PutI16(out, 1);
            out.resize(2);
            result = 1;
            return out;
        default:
            return out;
        }
    }
    if (accelDevice) {
        switch (code) {
        case kAccelOn3:
        case kAccelOff3:
            if (s.boardKind != 3)
                return out;
            // Kind 3 has one power flag for both sensors, so this request to GSR1 also decides
            // whether CPS1 answers reads and pulses.
            s.powered = code == kAccelOn3;
            result = 1;
            return out;
        case kAccelRead0:
        case kAccelRead1:
        case kAccelRead3: {
            const uint32_t expected = s.boardKind == 0 ? kAccelRead0 : s.boardKind == 1 ? kAccelRead1 : kAccelRead3;
            if (code != expected || capacity < 12 || (s.boardKind == 3 && !s.powered))
                return out;
            int raw[3];
            accelRaw(raw);
            if (s.boardKind == 3) {
                // x = i1, y = -i0, z = i2
                PutI32(out, -raw[1]);
                // Counts (10, 20, 30) are sent as -20, 10, 30.
                PutI32(out, raw[0]);
                PutI32(out, raw[2]);
            } else {
                for (int v : raw)
                    PutI32(out, v);
            }
            result = 1;
            return out;
        }
        case kAccelRead2: {
            if (s.boardKind != 2 || capacity < 20)
                return out;
            int raw[3];
            accelRaw(raw);
            // x = -s0, y = s1, z = s2; the rest of the record is not used
            PutI16(out, -raw[0]);
            PutI16(out, raw[1]);
            PutI16(out, raw[2]);
            // Pads the 6 bytes of readings with 14 zeros to the full record.
            out.resize(20, 0);
            result = 1;
            return out;
        }
        default:
            return out;
        }
    }
    return out; // the pressure driver answers no request
}

SensorScript SimSensors::Script() {
    std::lock_guard<std::mutex> lock(mutex_);
    return script_;
}

// Returns a copy, in the order Answer took the requests across all devices.
std::vector<LoggedRequest> SimSensors::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void SimSensors::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

// Not reset by ClearRequests or by a restart.
int SimSensors::CompassReads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return compassReads_;
}

// The heading moves only when the compass is read or the script is changed, so time passed since
// the last read is not yet included.
double SimSensors::TrueHeading() {
    std::lock_guard<std::mutex> lock(mutex_);
    return HeadingNow();
}

// Draws no noise and moves no heading, so calling it leaves later answers unchanged. Offsets, hard
// iron and skew are included; zeroAxis, missingAxis and rounding are not.
void SimSensors::IdealReadings(double compass[3], double accel[3]) {
    std::lock_guard<std::mutex> lock(mutex_);
    Readings(compass, accel, 1, false);
}

} // namespace simsensors
