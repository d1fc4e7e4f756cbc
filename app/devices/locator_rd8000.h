// The driver of the first cable locator on a serial port. Until its protocol is in place the driver opens
// nothing: Open fails, so start-up reports the device and clears its port setting.
#pragma once

#include "app/devices/locator_data.h"
#include <string>

class CLocatorRD8000 {
public:
    CLocatorRD8000() = default;
    ~CLocatorRD8000();
    CLocatorRD8000(const CLocatorRD8000&) = delete;
    CLocatorRD8000& operator=(const CLocatorRD8000&) = delete;

    // Opens the port ("COM4:") with the device baud-rate index and starts the reader thread.
    bool Open(const std::wstring& port, int baudIndex);
    void Close();
    bool IsOpen() const { return false; }
    // Copies the newest reading once, clearing the new-data flag; false when nothing is new.
    bool GetLatestData(LocatorData& data) { return latest_.Take(data); }
    // The reader's side: a complete reading becomes the newest one.
    void Deliver(const LocatorData& data) { latest_.Store(data); }

private:
    LatestLocatorData latest_;
};
