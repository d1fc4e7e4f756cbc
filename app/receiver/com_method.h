// A byte-stream link to a receiver (open, close, read with the link's time-out, write) and the
// parameters that configure it. Result codes: 0 success, 2 connection failed, 4 short or failed
// write, 8 link not open, 11 not supported.
#pragma once

#include <cstdint>
#include <string>

struct CComSettings {
    int32_t values[4] = {-1, -1, -1, -1};
    std::wstring device; // a Bluetooth device string "name (address):channel"
    std::wstring second;
    std::wstring third;
    int32_t flags = 0;
};

class CComMethod {
public:
    enum Code : int32_t { kOk = 0, kConnectFailed = 2, kWriteFailed = 4, kNotOpen = 8, kUnsupported = 11 };

    virtual ~CComMethod() = default;
    virtual bool SetAddress(const CComSettings& settings) = 0;
    virtual bool IsOpen() = 0;
    virtual int32_t Open() = 0;
    virtual int32_t Close() = 0;
    virtual void SetRetries(int32_t count) = 0;
    virtual int32_t GetRetries() = 0;
    virtual void SetTimeout(int32_t milliseconds) = 0;
    virtual int32_t Reserved8() = 0;
    virtual int32_t Reserved9() = 0;
    virtual int32_t Reserved10() = 0;
    virtual int32_t Purge() = 0;
    // Waits up to the time-out for bytes; `received` is the count, 0 after a silent time-out, -1
    // after a receive error. The code is 0 in all three cases.
    virtual int32_t Read(void* buffer, int32_t size, int32_t& received) = 0;
    // One send of the whole buffer.
    virtual int32_t Write(const void* buffer, int32_t size) = 0;
};
