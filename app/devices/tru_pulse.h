// The driver of the laser rangefinder on a serial port. Until its protocol is in place the driver opens
// nothing: Open fails, so start-up reports the device and clears its port setting.
#pragma once

#include <string>

class TruPulse {
public:
    TruPulse() = default;
    ~TruPulse();
    TruPulse(const TruPulse&) = delete;
    TruPulse& operator=(const TruPulse&) = delete;

    // Opens the port ("COM4:") with the device baud-rate index and starts the reader thread.
    bool Open(const std::wstring& port, int baudIndex);
    void Close();
    bool IsOpen() const { return false; }
};
