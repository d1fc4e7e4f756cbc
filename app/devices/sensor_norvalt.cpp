/*
 * Drives the sensor board through its stream drivers and manages the one board object the process
 * shares. The constructor probes the drivers and stores the board kind, which later picks the
 * request codes, axis order and power handling. ReadAll makes sure of power, reads into local
 * arrays, publishes them to the channels under the lock and, when due, starts a set/reset refresh
 * that itself calls ReadAll. SensorStart and SensorStop own the object's lifetime, while power
 * state, kind and refresh time sit in atomics outside it and outlive it.
 */
#include "app/devices/sensor_norvalt.h"

#include "platform/devices/stream_device.h"
#include "platform/time/tick_count.h"

#include <dirent.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Request codes of the board's drivers.
constexpr uint32_t kCompassPower = 0x42F3C;      // one input byte, 1 on, 0 off (kinds 0, 1)
constexpr uint32_t kCompassRead = 0x42F30;       // kinds 0, 1
constexpr uint32_t kCompassPowerCheck = 0x42F44; // kinds 0, 1
constexpr uint32_t kResetPulse = 0x42F40;
constexpr uint32_t kSetPulse = 0x42F4C;
constexpr uint32_t kAccelRead0 = 0x43070;
constexpr uint32_t kAccelRead1 = 0x430C0;
constexpr uint32_t kAccelRead3 = 0x01012F8C;
constexpr uint32_t kAccelOn3 = 0x01012FE0;
constexpr uint32_t kAccelOff3 = 0x01012FE4;
constexpr uint32_t kCompassRead23 = 0x01014E28;   // the three axes
constexpr uint32_t kCompassStatus23 = 0x01014E24; // a 2-byte word, read after the axes
constexpr uint32_t kAccelRead2 = 11;

constexpr uint32_t kRefreshPeriodMs = 300000;
// The first read back-dates the last refresh by this much, leaving 300000 - 298000 = 2000 ms until
// the first refresh falls due.
constexpr uint32_t kFirstRefreshLeadMs = 298000;

std::atomic<C_SensorNorvalt*> board{nullptr};
std::atomic<int> lockDepth{0};
std::atomic<int> calibrationLoaded{0};
std::atomic<int> enabled{0};
std::atomic<uint32_t> lastRefresh{0};
std::atomic<int> boardKind{0};

// Little-endian; the cast restores the sign, so bytes F8 F8 give -1800.
int16_t I16(const unsigned char* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}
int32_t I32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A channel without a driver answers 0, so callers handle it just like a failed request.
int Request(int handle, uint32_t code, const void* in = nullptr, uint32_t inLength = 0, void* out = nullptr,
            uint32_t outLength = 0, uint32_t* returned = nullptr) {
    if (handle < 0)
        return 0;
    return devices::DeviceIoControl(handle, code, in, inLength, out, outLength, returned);
}

// A file that cannot be read gives an empty line, which the battery search treats as no match.
std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

int SensorBoardKind() {
    return boardKind.load();
}
C_SensorNorvalt* SensorBoard() {
    return board.load();
}
int SensorLockDepth() {
    return lockDepth.load();
}
int SensorEnabled() {
    return enabled.load();
}
int SensorCalibrationLoaded() {
    return calibrationLoaded.load();
}

C_SensorNorvalt::C_SensorNorvalt() {
    CriticalSection::Lock lock(section_);
    temperature->open = 0;
    // Kind 0 is also what remains when no accelerometer opens, so the kind alone does not prove a
    // complete board; SensorStart checks the open flags.
    int kind = 0;
    accel->handle = devices::OpenStreamDevice(L"GSR1:");
    if (accel->handle < 0) {
        accel->handle = devices::OpenStreamDevice(L"EMS1:");
        if (accel->handle >= 0) {
            kind = 1;
        } else {
            accel->handle = devices::OpenStreamDevice(L"ACC1:", true);
            if (accel->handle >= 0)
                kind = 2;
        }
    }
    compass->handle = devices::OpenStreamDevice(L"ECM1:");
    // Kind 1 gets no second compass driver. Kind 2 stays 2 whichever compass opens, because its
    // accelerometer already decides the request codes.
    if (compass->handle < 0 && (kind == 2 || kind == 0)) {
        compass->handle = devices::OpenStreamDevice(L"CPS1:");
        if (compass->handle >= 0 && kind == 0)
            kind = 3;
    }
    pressure->handle = devices::OpenStreamDevice(L"BAR1:");
    accel->open = accel->handle >= 0;
    compass->open = compass->handle >= 0;
    pressure->open = pressure->handle >= 0;
    if (pressure->open) {
        temperature->handle = pressure->handle;
        temperature->open = 1;
    }
    boardKind.store(kind);
}

C_SensorNorvalt::~C_SensorNorvalt() {
    // Temperature is left out because it borrows the pressure handle, which must be closed only
    // once. SensorStop sets the handles to -1 beforehand, so nothing is closed twice.
    for (int* handle : {&accel->handle, &compass->handle, &pressure->handle})
        if (*handle >= 0)
            devices::CloseStreamDevice(*handle);
}

int C_SensorNorvalt::Lock() {
    section_.Enter();
    // The depth changes only while the section is held, here after entering and in Unlock before
    // leaving.
    ++lockDepth;
    return 1;
}

int C_SensorNorvalt::Unlock() {
    --lockDepth;
    section_.Leave();
    return 1;
}

double C_SensorNorvalt::GetTime(double base) {
    return devclock::GetTickCount() * 0.001 - base;
}

double C_SensorNorvalt::GetBatteryPercent() {
    return BatteryPercentFrom("/sys/class/power_supply");
}

double BatteryPercentFrom(const char* folder) {
    DIR* dir = ::opendir(folder);
    if (dir == nullptr)
        return 255.0;
    double percent = 255.0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string supply = std::string(folder) + "/" + name;
        if (ReadLine(supply + "/type") != "Battery")
            continue;
        const std::string capacity = ReadLine(supply + "/capacity");
        char* end = nullptr;
        const long value = std::strtol(capacity.c_str(), &end, 10);
        // An empty, non-numeric or out-of-range capacity does not end the search; a later battery
        // may still supply the percent. "85" gives 85.0, while "120" is passed over.
        if (!capacity.empty() && end != capacity.c_str() && value >= 0 && value <= 100) {
            percent = static_cast<double>(value);
            break;
        }
    }
    ::closedir(dir);
    return percent;
}

int C_SensorNorvalt::SetCompassPower(int on) {
    const unsigned char byte = on ? 1 : 0;
    return Request(compass->handle, kCompassPower, &byte, 1);
}

// Switches power by board kind and records the outcome. A call that asks for the recorded state
// returns 1 without sending a request.
int C_SensorNorvalt::Enable(int on) {
    on = on ? 1 : 0;
    if (enabled.load() == on)
        return 1;
    const int kind = boardKind.load();
    // Kind 2 has no power request here, so only the flag changes; ReadAll still depends on it.
    if (kind == 2) {
        enabled.store(on);
        return 1;
    }
    int result = 0;
    Lock();
    if (kind == 0 || kind == 1) {
        result = SetCompassPower(on);
    } else if (on) {
        result = Request(accel->handle, kAccelOn3);
        if (!result) {
            devclock::Sleep(100);
            result = Request(accel->handle, kAccelOn3);
        }
    } else {
        result = Request(accel->handle, kAccelOff3);
    }
    Unlock();
    // Only a successful power-on sets the flag, so after a failed one the next Enable(1) sends the
    // request again.
    enabled.store(result && on ? 1 : 0);
    return result;
}

// Runs at the start of every ReadAll, which ignores the result and tests the enabled flag instead.
// On kind 3 a read therefore powers up a disabled board, whereas on kind 2 nothing is switched and
// reads stay refused until Enable(1).
int C_SensorNorvalt::EnsureSensorPower() {
    const int kind = boardKind.load();
    if (kind == 0 || kind == 1) {
        if (Request(compass->handle, kCompassPowerCheck))
            return 1;
        return Enable(1);
    }
    if (kind == 3)
        return Enable(1);
    return 1;
}

int C_SensorNorvalt::SetResetPulse(int direction) {
    Lock();
    const int result = Request(compass->handle, direction < 0 ? kResetPulse : kSetPulse);
    // The wait comes before Unlock so that no other user of the lock gets in until it is over.
    Wait(300);
    Unlock();
    return result;
}

int C_SensorNorvalt::ReadCompassRaw(int raw[3]) {
    // Cleared first, so a failed read leaves no value rather than old numbers; the axes are copied
    // in only once all three have passed the checks.
    raw[0] = raw[1] = raw[2] = kNoValue;
    const int kind = boardKind.load();
    int v[3];
    if (kind == 0) {
        unsigned char buffer[12] = {};
        uint32_t returned = 0;
        if (Request(compass->handle, kCompassRead, nullptr, 0, buffer, sizeof buffer, &returned) <= 0)
            return 0;
        for (int i = 0; i < 3; ++i)
            v[i] = I32(buffer + 4 * i);
    } else {
        // Pre-set as the driver expects, so a short answer still converts to plausible counts.
        unsigned char buffer[6];
        // With no bytes written by the driver, these give 20700, 16200 and 19800 on kind 1, and
        // 24570, 20480 and 23980 on kinds 2 and 3.
        const int16_t preset[3] = {-1800, 2300, 2200};
        for (int i = 0; i < 3; ++i) {
            buffer[2 * i] = static_cast<unsigned char>(static_cast<uint16_t>(preset[i]) & 0xFF);
            buffer[2 * i + 1] = static_cast<unsigned char>(static_cast<uint16_t>(preset[i]) >> 8);
        }
        uint32_t returned = 0;
        if (kind == 1) {
            if (Request(compass->handle, kCompassRead, nullptr, 0, buffer, sizeof buffer, &returned) <= 0)
                return 0;
            // Axes 0 and 1 come from the second and first words, so the order differs from the
            // branch below.
            v[0] = 23000 - I16(buffer + 2);
            v[1] = I16(buffer) + 18000;
            v[2] = 22000 - I16(buffer + 4);
        } else {
            if (Request(compass->handle, kCompassRead23, nullptr, 0, buffer, sizeof buffer, &returned) <= 0)
                return 0;
            unsigned char status[2] = {};
            // The status word's content is not used, but failing to read it rejects the whole
            // sample.
            if (Request(compass->handle, kCompassStatus23, nullptr, 0, status, sizeof status, nullptr) <= 0)
                return 0;
            v[0] = 22770 - I16(buffer);
            v[1] = I16(buffer + 2) + 18180;
            v[2] = I16(buffer + 4) + 21780;
        }
    }
    // The same rule as AllAxesValid: a 0 on one axis rejects all three.
    for (int i = 0; i < 3; ++i)
        if (v[i] == kNoValue || v[i] == 0)
            return 0;
    for (int i = 0; i < 3; ++i)
        raw[i] = v[i];
    return 1;
}

int C_SensorNorvalt::ReadAccelerometerRaw(int raw[3]) {
    raw[0] = raw[1] = raw[2] = kNoValue;
    const int kind = boardKind.load();
    int v[3];
    uint32_t returned = 0;
    if (kind == 2) {
        unsigned char buffer[20];
        // 32767 lies outside the accepted -2000 to 2000, so an axis the driver leaves unfilled
        // fails the check below.
        for (int i = 0; i < 10; ++i) {
            buffer[2 * i] = 0xFF;
            buffer[2 * i + 1] = 0x7F; // 32767
        }
        if (Request(accel->handle, kAccelRead2, nullptr, 0, buffer, sizeof buffer, &returned) <= 0)
            return 0;
        v[0] = -I16(buffer);
        v[1] = I16(buffer + 2);
        v[2] = I16(buffer + 4);
        for (int i = 0; i < 3; ++i)
            if (v[i] < -2000 || v[i] > 2000)
                return 0;
    } else {
        unsigned char buffer[12] = {};
        const uint32_t code = kind == 0 ? kAccelRead0 : kind == 1 ? kAccelRead1 : kAccelRead3;
        if (Request(accel->handle, code, nullptr, 0, buffer, sizeof buffer, &returned) <= 0)
            return 0;
        const int32_t i0 = I32(buffer), i1 = I32(buffer + 4), i2 = I32(buffer + 8);
        // Kind 3 swaps axes 0 and 1 and negates the new axis 1: (100, -20, 980) becomes (-20,
        // -100, 980). The smallest int has no positive counterpart, so it turns into no value and
        // the read fails.
        if (kind == 3) {
            v[0] = i1;
            v[1] = i0 == INT32_MIN ? kNoValue : -i0;
            v[2] = i2;
        } else {
            v[0] = i0;
            v[1] = i1;
            v[2] = i2;
        }
    }
    // Unlike on the compass, 0 is an ordinary reading here.
    for (int i = 0; i < 3; ++i)
        if (v[i] == kNoValue)
            return 0;
    for (int i = 0; i < 3; ++i)
        raw[i] = v[i];
    return 1;
}

// Both driver reads finish before a channel is touched, so if either fails, all channels keep
// their earlier values. A closed channel is skipped and does not count as a failure.
int C_SensorNorvalt::ReadAll(int channel) {
    EnsureSensorPower();
    const bool all = channel < 0 || channel > 3;
    if (!enabled.load())
        return 0;
    int accelRaw[3] = {kNoValue, kNoValue, kNoValue};
    int compassRaw[3] = {kNoValue, kNoValue, kNoValue};
    const bool readAccel = (all || channel == 0) && accel->open;
    const bool readCompass = (all || channel == 1) && compass->open;
    if (readAccel && !ReadAccelerometerRaw(accelRaw))
        return 0;
    if (readCompass && !ReadCompassRaw(compassRaw))
        return 0;
    Lock();
    if (readAccel)
        for (int i = 0; i < 3; ++i)
            accel->raw[i] = accelRaw[i];
    if (readCompass)
        for (int i = 0; i < 3; ++i)
            compass->raw[i] = compassRaw[i];
    // Pressure and temperature are never read: they keep no value.
    for (SSensorBase* c : {static_cast<SSensorBase*>(pressure), static_cast<SSensorBase*>(temperature)})
        if ((all || channel == c->channelKind) && c->open)
            for (int& v : c->raw)
                v = kNoValue;
    Unlock();
    // The busy flag stops recursion, since the refresh calls ReadAll itself.
    if (boardKind.load() != 1 && !refreshBusy) {
        const uint32_t now = devclock::GetTickCount();
        // 0 means no read yet in this session. A first read at tick 500000 stores 202000, so a
        // read at 502001 sees 300001 ms and refreshes. The unsigned subtraction stays right when
        // the tick count wraps.
        if (lastRefresh.load() == 0)
            lastRefresh.store(now - kFirstRefreshLeadMs);
        if (now - lastRefresh.load() > kRefreshPeriodMs)
            RefreshSetResetOffsets();
    }
    return 1;
}

// Measures the compass offsets by reading once after a reset pulse and once after a set pulse. The
// lock is held throughout, so other users of the lock never see the readings in between. The
// result tells whether the pulses were sent, not whether the offsets changed.
int C_SensorNorvalt::RefreshSetResetOffsets() {
    const int kind = boardKind.load();
    if (kind == 1 || kind == 2)
        return 1;
    if (refreshBusy)
        return 0;
    refreshBusy = 1;
    // Stored before measuring, so a failed refresh also waits a full period before the next
    // automatic try.
    lastRefresh.store(devclock::GetTickCount());
    Lock();
    int kept[3];
    for (int i = 0; i < 3; ++i)
        kept[i] = compass->setResetOffset[i];
    int result = SetResetPulse(-1);
    if (result) {
        auto readValid = [this] {
            for (int attempt = 0; attempt < 2; ++attempt)
                if (ReadAll(-1) && compass->AllAxesValid(3))
                    return true;
            return false;
        };
        // ReadAll handles only open channels, so both are marked open for the measurement and get
        // their own flags back at the end.
        const int pressureOpen = pressure->open, temperatureOpen = temperature->open;
        pressure->open = 1;
        temperature->open = 1;
        const bool firstOk = readValid();
        int first[3] = {0, 0, 0};
        if (firstOk)
            for (int i = 0; i < 3; ++i)
                first[i] = compass->raw[i];
        result = SetResetPulse(1);
        const bool secondOk = result && readValid();
        // The two pulses flip the sign of the field's share, so the average leaves the offset:
        // 20700 and 21300 give 21000. If either reading failed, the earlier offsets stay.
        for (int i = 0; i < 3; ++i)
            compass->setResetOffset[i] = firstOk && secondOk ? (first[i] + compass->raw[i]) / 2 : kept[i];
        // Zeros on axes 0 and 1 mean no reference has been set, so the current offsets become it;
        // an existing reference is kept.
        if (compass->refrOff[0] == 0.0 && compass->refrOff[1] == 0.0)
            for (int i = 0; i < 3; ++i)
                compass->refrOff[i] = compass->setResetOffset[i];
        temperature->valueAtRefresh = temperature->GetValue(0);
        if (compass->drift[2] == 0.0)
            compass->drift[2] = temperature->valueAtRefresh;
        if (accel->drift[2] == 0.0)
            accel->drift[2] = temperature->valueAtRefresh;
        pressure->open = pressureOpen;
        temperature->open = temperatureOpen;
    }
    Unlock();
    refreshBusy = 0;
    return result;
}

int C_SensorNorvalt::InitDefaultCalibration() {
    Reset(20, 100);
    for (int kind = 0; kind < 4; ++kind) {
        Channel(kind)->ResetMeans();
        Channel(kind)->ResetMinMax();
    }
    if (!ReadAll(-1))
        return 0;
    // Any value but the largest double makes IsCalibrated true, so this marks the channel usable,
    // and only after a successful read.
    compass->range[0] = 0.0;
    for (double& z : compass->zeroOff)
        z = compass->raw[2];
    accel->range[0] = 0.0;
    // Summed in 64 bits because a closed channel still holds 2147483647 on both axes, which would
    // overflow an int.
    const int middle = static_cast<int>((static_cast<int64_t>(accel->raw[0]) + accel->raw[1]) / 2);
    for (double& z : accel->zeroOff)
        z = middle;
    return 1;
}

void CreateSensorBoard() {
    if (board.load() == nullptr)
        board.store(new C_SensorNorvalt());
}

int IsSensorSamplingRunning() {
    return 0;
}
int StopSensorSampling() {
    return 1;
}

int SensorStart(int loadCalibration) {
    // Noted before creation, because calibration is loaded only for a new board; starting an
    // existing one keeps its calibration.
    const bool created = board.load() == nullptr;
    CreateSensorBoard();
    C_SensorNorvalt* b = board.load();
    const int kind = boardKind.load();
    bool ready = b->Accelerometer()->open && b->Compass()->open;
    if (kind == 0)
        ready = ready && b->PressureChannel()->open && b->TemperatureChannel()->open;
    if (!ready || !b->Enable(1)) {
        // The pointer is cleared before the delete so that SensorBoard() does not hand out a
        // deleted board. The destructor closes whatever the probe opened.
        board.store(nullptr);
        delete b;
        enabled.store(0);
        return 0;
    }
    if (created && loadCalibration) {
        int loaded = b->LoadCalibration(L"SensorUserCalib.bin");
        if (!loaded)
            loaded = b->LoadCalibration(L"SensorFactCalib.bin");
        calibrationLoaded.store(loaded);
        if (!loaded) {
            // The board is already powered here, so it needs the full stop and not just a delete.
            SensorStop();
            return 0;
        }
    }
    return 1;
}

int SensorStop() {
    C_SensorNorvalt* b = board.load();
    if (b == nullptr)
        return 0;
    if (IsSensorSamplingRunning() && !StopSensorSampling())
        return 0;
    // Power goes off first, while the handles its request needs are still open.
    b->Enable(0);
    // Gives the next session its short first refresh delay again.
    lastRefresh.store(0);
    for (SSensorBase* c : {static_cast<SSensorBase*>(b->Accelerometer()), static_cast<SSensorBase*>(b->Compass()),
                           static_cast<SSensorBase*>(b->PressureChannel())})
        if (c->handle >= 0)
            devices::CloseStreamDevice(c->handle);
    for (int kind = 0; kind < 4; ++kind) {
        b->Channel(kind)->handle = -1;
        b->Channel(kind)->open = 0;
    }
    b->Lock();
    calibrationLoaded.store(0);
    // The lock must be released before the delete, because the section is a member of the board.
    b->Unlock();
    board.store(nullptr);
    delete b;
    enabled.store(0);
    return 1;
}
