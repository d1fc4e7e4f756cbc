/*
 * Carries bytes over a Bluetooth serial socket: SetAddress only stores the settings, Open parses
 * them and connects, and Read and Write then use that socket until Close. The connecting step is a
 * replaceable function, by default a service lookup followed by an RFCOMM connect. Open holds the
 * lock through all its tries, so a Close, SetAddress or LastError from another thread waits for it
 * to finish.
 */
#include "app/receiver/bluetooth_socket_method.h"

#include "app/config/bluetooth_services.h"
#include "platform/time/tick_count.h"

#include <algorithm>

namespace {
constexpr int kPollStepMs = 100;
}

CBluetoothSocketMethod::CBluetoothSocketMethod() : CBluetoothSocketMethod(ConnectBySerialPortService) {}

CBluetoothSocketMethod::CBluetoothSocketMethod(Connector connector) : connector_(std::move(connector)) {}

CBluetoothSocketMethod::~CBluetoothSocketMethod() {
    Close();
}

bool CBluetoothSocketMethod::SetAddress(const CComSettings& settings) {
    std::lock_guard lock(lock_);
    device_ = settings.device;
    second_ = settings.second;
    return true;
}

bool CBluetoothSocketMethod::ConnectBySerialPortService(bluetooth::RfcommSocket& socket, bluetooth::Address address,
                                                        int fallbackChannel, std::string& error) {
    if (!socket.Create(error))
        return false;
    int channel = 0;
    std::string lookupError;
    // A failed lookup is not final: the caller's fallback channel is tried, and the lookup's error
    // is reported only if that connect fails too.
    if (!bluetooth::FindSerialPortChannel(address, channel, lookupError))
        channel = fallbackChannel;
    if (!socket.Connect(address, channel, error)) {
        if (!lookupError.empty())
            error = lookupError + "; " + error;
        return false;
    }
    return true;
}

int32_t CBluetoothSocketMethod::Open() {
    std::lock_guard lock(lock_);
    if (!EnsureBluetoothRadioOn()) {
        lastError_ = "Bluetooth radio is off and cannot be switched on";
        return kConnectFailed;
    }
    // A text that does not parse leaves address 0, whose connection then fails.
    uint64_t address = 0;
    int channel = 0;
    ParseBluetoothDeviceString(device_, address, channel);
    // Each try on a fresh socket: a failed connect leaves a socket unusable.
    for (int32_t attempt = 0; attempt <= retries_; ++attempt) {
        // The loop runs retries_ + 1 times, so 2 allows three tries and 0 still allows one.
        socket_.Close();
        if (connector_(socket_, address, channel, lastError_)) {
            lastError_.clear();
            return kOk;
        }
    }
    socket_.Close();
    return kConnectFailed;
}

int32_t CBluetoothSocketMethod::Close() {
    std::lock_guard lock(lock_);
    socket_.Close();
    return kOk;
}

int32_t CBluetoothSocketMethod::Read(void* buffer, int32_t size, int32_t& received) {
    if (!socket_.IsValid())
        return kNotOpen;
    received = 0;
    const int32_t timeout = timeoutMs_.load();
    // Time is counted in sleep steps, not by the clock: a timeout of 250 polls at 0, 100 and 200.
    // A timeout of 0 returns without polling.
    for (int32_t elapsed = 0; elapsed < timeout; elapsed += kPollStepMs) {
        const int waiting = socket_.Available();
        if (waiting > 0) {
            received = socket_.Receive(buffer, std::min(size, waiting));
            if (received != 0)
                break;
        }
        devclock::Sleep(kPollStepMs);
    }
    // Running out of time is also kOk, with received left at 0.
    return kOk;
}

int32_t CBluetoothSocketMethod::Write(const void* buffer, int32_t size) {
    if (!socket_.IsValid())
        return kNotOpen;
    // A partial send counts as a failure.
    return socket_.Send(buffer, size) == size ? kOk : kWriteFailed;
}

std::string CBluetoothSocketMethod::LastError() const {
    std::lock_guard lock(lock_);
    return lastError_;
}
