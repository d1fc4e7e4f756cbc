// The shape every serial field device's driver shares: the port, one reader thread whose body is the
// nested ReadThreadHandler, the protocol that frames and parses the device's bytes, and the latest
// record published under a lock with a new-data flag that the UI thread polls.
//
// A Protocol is constructed on the reader thread when it starts (it holds the 20,480-byte frame buffer)
// from the texts the driver loaded when it was opened, and offers
//   using Record = ...;                  the published record
//   bool Feed(std::uint8_t byte);        true when the byte completed a frame
//   bool Parse(Record& record) const;    fills the record from that frame; true: publish it
//
// Bytes are read one at a time with a 1,000 ms time-out, so a stop request is seen within a second
// without a second event. A failed read (the cable pulled, the port gone) ends the reader; the driver
// then stays open and silent until Close, and a later Open starts a new reader.
#pragma once

#include "app/devices/device_texts.h"
#include "app/receiver/win_comm.h"
#include "app/receiver/win_thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace serial_device {

// The baud rate of an index of the drivers' table (4800, 9600, 19200, 38400, 57600, 115200); 0 outside 0 to 5.
std::uint32_t BaudRate(int index);

} // namespace serial_device

template <class Protocol> class SerialDeviceDriver {
public:
    using Record = typename Protocol::Record;
    static constexpr std::uint32_t kReadTimeoutMs = 1000;

    SerialDeviceDriver() : handler_(port_) {}
    ~SerialDeviceDriver() { Close(); }
    SerialDeviceDriver(const SerialDeviceDriver&) = delete;
    SerialDeviceDriver& operator=(const SerialDeviceDriver&) = delete;

    // Opens the port ("COM4:") and starts the reader at the rate of the baud index (0 to 5; any other
    // index fails). True when the reader is running. An open driver is closed first.
    bool Open(const std::wstring& portName, int baudIndex) {
        Close();
        const std::uint32_t rate = serial_device::BaudRate(baudIndex);
        if (rate == 0)
            return false;
        port_.Open(portName);
        if (!port_.IsOpen())
            return false;
        handler_.Prepare(DeviceTexts::FromResources());
        thread_ = std::make_unique<WinThread>(handler_);
        port_.SetBaudRate(rate);
        if (thread_->IsRunning())
            return true;
        Close();
        return false;
    }

    // Stops the reader (within one read time-out) and closes the port. Harmless when closed.
    void Close() {
        if (thread_) {
            thread_->RequestStop();
            thread_->Wait(kInfinite);
            thread_.reset();
        }
        if (port_.IsOpen())
            port_.Close();
    }

    // True from a successful Open to Close, also after the reader has ended on its own.
    bool IsOpen() const { return thread_ != nullptr; }
    // True while the reader thread runs.
    bool IsReading() const { return thread_ && thread_->IsRunning(); }

    // Copies the newest record once, clearing the new-data flag; false, with `record` unchanged, when
    // nothing newer than the last copy arrived.
    bool GetLatestData(Record& record) { return handler_.TakePublished(record); }
    // Makes `record` the newest one, as the reader does with a parsed frame: for callers that hold a
    // record from elsewhere (a test, a replay); the driver needs not be open.
    void Publish(const Record& record) { handler_.Publish(record); }

    class ReadThreadHandler : public IThreadHandler {
    public:
        explicit ReadThreadHandler(WinComm& port) : port_(port) {}

        // Before a thread starts: the texts its parser uses, and no stop left over from an earlier reader.
        void Prepare(DeviceTexts texts) {
            texts_ = std::move(texts);
            stopRequested_ = false;
        }

        int Run() override {
            if (!port_.IsOpen())
                return 1;
            {
                CriticalSection::Lock lock(lock_);
                hasNewData_ = false;
            }
            Protocol protocol(texts_);
            Record working{};
            for (;;) {
                std::uint8_t byte = 0;
                std::uint32_t got = 0;
                if (!port_.Read(&byte, 1, got, kReadTimeoutMs) || stopRequested_)
                    break;
                if (got == 1 && protocol.Feed(byte) && protocol.Parse(working))
                    Publish(working);
            }
            stopRequested_ = false;
            return 0;
        }

        void RequestStop() override { stopRequested_ = true; }

        void Publish(const Record& record) {
            CriticalSection::Lock lock(lock_);
            published_ = record;
            hasNewData_ = true;
        }

        bool TakePublished(Record& record) {
            CriticalSection::Lock lock(lock_);
            if (!hasNewData_)
                return false;
            record = published_;
            hasNewData_ = false;
            return true;
        }

    private:
        WinComm& port_;
        std::atomic<bool> stopRequested_{false};
        bool hasNewData_ = false;
        Record published_{};
        CriticalSection lock_;
        DeviceTexts texts_ = DeviceTexts::English();
    };

private:
    std::unique_ptr<WinThread> thread_;
    WinComm port_;
    ReadThreadHandler handler_;
};
