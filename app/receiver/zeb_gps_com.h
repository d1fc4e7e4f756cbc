// The GpsCom driver of the maker's receivers on a serial port: finds the receiver's baud rate,
// runs the reader thread that frames and parses the byte stream, publishes the records under
// their locks, and exchanges the commands of the receiver's proprietary set.
//
// Stopping is always clean: Close and the destructor stop the reader thread (which polls its stop
// flag after every read of at most one read time-out). Every wait in Open and in a command is
// bounded. A command waits for its own reply (or ACK/NAK), not for whichever reply arrives first;
// command exchanges are serialised by a lock, and so are writes to the port and its reopening.
// A subclass that replaces the link (ReadBytes, Reopen, WriteString, IsOpen) must call
// StopReader in its own destructor, before its link goes away.
#pragma once

#include "app/receiver/gps_com.h"
#include "app/receiver/sentence_parser.h"
#include "app/receiver/win_comm.h"
#include "app/receiver/win_thread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class ZebGpsCom : public GpsCom {
public:
    // The driver's waits. The defaults are the receiver's; tests shorten them.
    struct Timings {
        uint32_t readTimeoutMs = 1000;  // one read of the link; 20 silent reads reopen it
        uint32_t replyWaitMs = 10000;   // an ordinary command's wait for its reply
        uint32_t startWaitMs = 5000;    // the reader setting itself up
    };

    // The reader thread body: a SentenceParser over the driver's link that signals the reply
    // and epoch events.
    class ReadThreadHandler : public IThreadHandler, public SentenceParser {
    public:
        explicit ReadThreadHandler(ZebGpsCom& driver) : driver_(driver) {}

        int Run() override;
        void RequestStop() override { stop_ = true; }
        bool Started() const { return started_.load(); }
        bool StopRequested() const { return stop_.load(); }

        // Prepares for a command's reply: resets the reply event and clears the reply flags.
        void BeginCommand();
        // Waits until `ready` holds (checked after each reply) or the time-out passes; false at
        // once when the events do not exist (no reader runs).
        template <typename Ready>
        bool WaitFor(Ready ready, uint32_t timeoutMs);
        // Waits for the reply event itself.
        bool WaitReply(uint32_t timeoutMs);
        bool WaitReply20s() { return WaitReply(20000); }
        bool WaitReply35s() { return WaitReply(35000); }
        bool WaitReply120s() { return WaitReply(120000); }
        bool WaitEpoch(uint32_t timeoutMs);

    protected:
        void SignalReply() override { replyEvent_.Set(); }
        void SignalEpoch() override { epochEvent_.Set(); }

    private:
        void ReopenUntilStopped();

        ZebGpsCom& driver_;
        std::atomic<bool> stop_{false};
        std::atomic<bool> started_{false};
        std::atomic<bool> eventsReady_{false};
        AutoResetEvent replyEvent_;
        AutoResetEvent epochEvent_;
    };

    ZebGpsCom();
    explicit ZebGpsCom(const Timings& timings);
    ~ZebGpsCom() override;

    bool Open(const std::wstring& portName) override;
    int Close() override;
    bool Reopen() override;
    bool WaitForEpoch() override;
    bool GetPosition(GpsPositionRecord& position) override;
    int GetSatellites(GpsSatelliteTable& table) override;
    void ClearRecordingFlag() override;
    int GetTimeRemaining() override;
    bool ReadBytes(void* buffer, uint32_t count, uint32_t& bytesRead, uint32_t timeoutMs) override;
    bool WriteString(const std::string& command) override;
    bool IsOpen() override;
    bool IsReaderRunning() override;
    int GetReceiverKind() override { return receiverKind_; }
    void SetReceiverKind(int kind) override { receiverKind_ = kind; }
    int GetNmeaRate() override { return nmeaRate_; }
    bool SetNmeaRate(int rate) override;
    bool SetOption169(bool flag) override;
    bool Supports160() override { return true; }
    int Reserved113() override;

    // Identification, ports and NMEA output.
    bool QueryReceiverId(int& model, int ask) override;
    bool QueryVersion(std::wstring& gnss, std::wstring& system, std::wstring& receiver) override;
    bool QueryPort(int& port, int& baudCode) override;
    bool QueryPortSettings(int port, int& baudCode) override;
    bool SetPortSettings(int port, int baudCode, int flowSwitch) override;
    bool SetPortMode(int port, int mode) override;
    bool SetNmeaMessage(int port, int message, int on, float period) override;
    bool SetNmeaPositionOnly(int on, int port) override;
    bool QueryNmeaOutput(int port, NmeaOutputReply& reply) override;
    bool SetObiOutput(bool on) override;
    bool EnableA2dOutput() override;
    bool EnableWtiOutput() override;
    void SetupNmeaOutput(int port) override;

    bool QueryNpt(uint8_t& first, uint8_t& second);
    bool SaveNpt();
    bool SetNpt(int first, int second);
    // The datum of the correction service: "$PZEBS,VXC,DTM,ON|OFF" or with a datum name.
    bool SetVxcDatum(int on, const std::wstring& datum);

    // The receiver's port that answered at open (A 0 .. F 5).
    int CurrentPort() const { return currentPort_; }
    ReadThreadHandler& Reader() { return reader_; }

protected:
    // Stops and deletes the reader thread; bounded by one read time-out.
    void StopReader();
    // Starts the reader and waits (bounded) until it has set itself up; false when it could not.
    bool StartReader();
    // One command exchange: prepare, write, wait for the wanted reply kind.
    bool Exchange(const std::string& command, ReplyKind wanted, uint32_t timeoutMs);
    // A set command: true only when the receiver acknowledged it.
    bool SetCommand(const std::string& command, uint32_t timeoutMs);
    uint32_t ReplyWait() const { return timings_.replyWaitMs; }

private:
    Timings timings_;
    std::unique_ptr<WinThread> readerThread_;
    int receiverKind_ = 2;
    bool restoreOutputOnClose_ = true;
    int currentPort_ = 0;
    int nmeaRate_ = 1;
    uint8_t savedNpt_[2] = {1, 0};
    WinComm port_;
    std::recursive_mutex commandLock_; // one exchange at a time; SetupNmeaOutput nests them
    std::mutex linkLock_;              // writes and reopening of the port
    ReadThreadHandler reader_;
};
