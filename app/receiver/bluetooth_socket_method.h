// The RFCOMM link to the serial-port service of a paired Bluetooth receiver.
//
// The device string names the receiver's address and an RFCOMM channel. The handheld's stack found
// the serial-port service's channel itself when connecting by service class; here the channel is
// looked up through SDP on each try, and the channel of the device string is used when the lookup
// fails. Reads poll the socket in steps of 100 ms up to the link's time-out.
#pragma once

#include "app/receiver/com_method.h"

#include "platform/bluetooth/bluetooth.h"

#include <functional>
#include <mutex>
#include <string>

class CBluetoothSocketMethod : public CComMethod {
public:
    // One connection attempt: creates the socket and connects it; false with a reason. Tests put a
    // socket pair here.
    using Connector = std::function<bool(bluetooth::RfcommSocket& socket, bluetooth::Address address,
                                         int fallbackChannel, std::string& error)>;

    CBluetoothSocketMethod();
    explicit CBluetoothSocketMethod(Connector connector);
    ~CBluetoothSocketMethod() override;

    bool SetAddress(const CComSettings& settings) override;
    bool IsOpen() override { return socket_.IsValid(); }
    int32_t Open() override;
    int32_t Close() override;
    void SetRetries(int32_t count) override { retries_ = count; }
    int32_t GetRetries() override { return retries_; }
    void SetTimeout(int32_t milliseconds) override { timeoutMs_ = milliseconds; }
    int32_t Reserved8() override { return 0; }
    int32_t Reserved9() override { return kUnsupported; }
    int32_t Reserved10() override { return kUnsupported; }
    int32_t Purge() override { return kOk; } // a socket has nothing to purge
    int32_t Read(void* buffer, int32_t size, int32_t& received) override;
    int32_t Write(const void* buffer, int32_t size) override;

    // Why the last Open failed, for diagnostics; empty after a connection.
    std::string LastError() const;

    // The system's connection: a new RFCOMM socket to the channel of the serial-port service
    // found through SDP, else to the fallback channel.
    static bool ConnectBySerialPortService(bluetooth::RfcommSocket& socket, bluetooth::Address address,
                                           int fallbackChannel, std::string& error);

private:
    std::wstring device_;
    std::wstring second_;
    int32_t retries_ = 2;
    std::atomic<int32_t> timeoutMs_{1000};
    bluetooth::RfcommSocket socket_;
    Connector connector_;
    mutable std::mutex lock_; // Open against Close (the reader's reconnect against a close)
    std::string lastError_;
};
