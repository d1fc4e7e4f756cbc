// The driver of the maker's receivers over a Bluetooth link: all of ZebGpsCom, with its serial
// port replaced by a CComMethod (an RFCOMM socket unless a test hands in another link). There is
// no baud-rate search: the link has no baud rate.
#pragma once

#include "app/receiver/com_method.h"
#include "app/receiver/zeb_gps_com.h"

#include <memory>
#include <mutex>

class SocketGpsCom : public ZebGpsCom {
public:
    SocketGpsCom();
    // The link is owned by the driver; null leaves the driver without a link (every open fails).
    SocketGpsCom(const Timings& timings, std::unique_ptr<CComMethod> link);
    ~SocketGpsCom() override;

    // Hands the device string to the link; false without a link.
    bool SetConnection(const std::wstring& device);

    // `device` is the Bluetooth device string of the receiver port setting.
    bool Open(const std::wstring& device) override;
    int Close() override;
    bool Reopen() override;
    bool ReadBytes(void* buffer, uint32_t count, uint32_t& bytesRead, uint32_t timeoutMs) override;
    bool WriteString(const std::string& command) override;
    bool IsOpen() override;

private:
    std::unique_ptr<CComMethod> link_;
    int32_t linkTimeoutMs_;
    std::mutex writeLock_;
};
