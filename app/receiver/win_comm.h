// One serial port on termios. Port names are the handheld's ("COM2:", at most 21 characters) and
// resolve through the device names of the device root, so a USB or Bluetooth serial device and a
// pseudo-terminal are opened alike. One reader thread reads while command threads write; the
// caller serialises the writes and any reopening against them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class WinComm {
public:
    // The port's time-out block; the read constant is the one that Read applies.
    struct Timeouts {
        uint32_t readInterval = 0;
        uint32_t readMultiplier = 0;
        uint32_t readConstant = 0;
        uint32_t writeMultiplier = 0;
        uint32_t writeConstant = 0;
    };
    // Purge flags; the drivers always pass both.
    static constexpr uint32_t kPurgeTxClear = 0x0004;
    static constexpr uint32_t kPurgeRxClear = 0x0008;
    static constexpr std::size_t kMaxPortName = 21;

    WinComm() = default;
    WinComm(const WinComm&) = delete;
    WinComm& operator=(const WinComm&) = delete;
    // Closes a port that its owner left open, so no descriptor outlives the object.
    virtual ~WinComm();

    // Opens the named port for exclusive use, raw, 8 data bits, no parity, one stop bit, keeping the
    // baud rate the port reports. Does nothing when a port is already open. Test IsOpen afterwards.
    void Open(const std::wstring& portName);
    bool IsOpen() const { return fd_.load() >= 0; }
    // The close result, or -1 when no port was open.
    int Close();
    // Stores and applies the rate; on failure the previous rate is kept. False for rates termios lacks.
    bool SetBaudRate(uint32_t rate);
    uint32_t BaudRate() const { return baudRate_; }
    // One read of at most count bytes: returns as soon as bytes arrive, or after timeoutMs with
    // bytesRead 0. False at once when the port is closed; a failing port (hang-up) waits out the
    // time-out before it reports false, so readers never spin.
    bool Read(void* buffer, uint32_t count, uint32_t& bytesRead, uint32_t timeoutMs);
    // Writes the bytes, waiting at most the write time-outs (10 ms a byte plus 1000 ms).
    bool Write(const void* buffer, uint32_t count, uint32_t& bytesWritten);
    bool Purge(uint32_t flags);
    std::wstring GetPortName() const { return portName_; }
    const Timeouts& GetTimeouts() const { return timeouts_; }

private:
    std::atomic<int> fd_{-1};
    uint32_t baudRate_ = 0;
    Timeouts timeouts_;
    std::wstring portName_;
};
