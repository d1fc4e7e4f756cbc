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
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ZebGpsCom : public GpsCom {
public:
    // The driver's waits. The defaults are the receiver's; tests shorten them.
    struct Timings {
        uint32_t readTimeoutMs = 1000; // one read of the link; 20 silent reads reopen it
        uint32_t replyWaitMs = 10000;  // an ordinary command's wait for its reply
        uint32_t startWaitMs = 5000;   // the reader setting itself up
        uint32_t silenceMs = 3000;     // a link silent this long (or at its end) fails a waiting command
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
        // once when the events do not exist (no reader runs), and as soon as a reply came damaged
        // since BeginCommand (it is not sent again by itself).
        template <typename Ready> bool WaitFor(Ready ready, uint32_t timeoutMs);
        // A reply came damaged since BeginCommand.
        bool ReplyDamaged() const { return DamagedReplies() != damagedAtBegin_; }
        // Waits for the reply event itself.
        bool WaitReply(uint32_t timeoutMs);
        bool WaitReply20s() { return WaitReply(20000); }
        bool WaitReply35s() { return WaitReply(35000); }
        bool WaitReply120s() { return WaitReply(120000); }
        bool WaitEpoch(uint32_t timeoutMs);
        // True when the link has reported its end, or has delivered no byte for the silence time
        // since the later of its last byte and the current command's start: a receiver that is
        // gone, whose commands fail without waiting their full time. A quiet receiver thus still
        // has the silence time to answer each command (else its answer would come after the
        // command gave up, and be taken for the next one's); once a command heard nothing at all,
        // the receiver counts as gone and later commands fail at once, until a byte comes.
        bool LinkSilent() const;

    protected:
        void SignalReply() override { replyEvent_.Set(); }
        void SignalEpoch() override { epochEvent_.Set(); }

    private:
        void ReopenUntilStopped();

        ZebGpsCom& driver_;
        std::atomic<bool> stop_{false};
        std::atomic<bool> started_{false};
        std::atomic<bool> eventsReady_{false};
        std::atomic<int64_t> lastByteMs_{0};          // steady-clock time of the last byte (or of the start)
        std::atomic<int64_t> commandStartMs_{0};      // steady-clock time of the last BeginCommand
        mutable std::atomic<int64_t> goneAtByte_{-1}; // lastByteMs_ when a command heard nothing
        std::atomic<bool> linkEnded_{false};          // the last read reported a hang-up or an error
        std::atomic<uint32_t> damagedAtBegin_{0};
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
    void AbandonOpen() override { openAbandoned_ = true; }
    bool OpenAbandoned() const { return openAbandoned_.load(); }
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

    // Recording, files, memory, occupations, debug data, BRD and OBI.
    bool SetMemory(int memory) override;
    bool QueryMemory(int& memory) override;
    bool SetRecording(bool on) override;
    bool IsRecordingStopped() override;
    bool SetRecordingInterval(double seconds) override;
    bool QueryRecordingInterval(double& seconds) override;
    bool QueryCurrentFile(std::wstring& name) override;
    bool GetCurrentFileName(std::wstring& name) override;
    bool QueryFilePath(std::wstring& path) override;
    void GetFilePath(std::wstring& path) override;
    bool SetFilePath(const std::wstring& path) override;
    bool QueryNrc(uint8_t& on) override;
    bool SetNrc(bool on) override;
    bool QueryNrcFile(std::wstring& name) override;
    bool GetNrcFileName(std::wstring& name) override;
    bool SetNrcFile(const std::wstring& name) override;
    bool QueryOccupation(OccupationReply& reply) override;
    bool StartOccupation0(int kind, const std::wstring& name, const std::wstring& description) override;
    bool StartOccupation1(int kind, const std::wstring& name, const std::wstring& description) override;
    bool StartOccupation1Ex() override;
    bool SetAtl(bool on) override;
    bool QueryAtl() override;
    bool QueryAtl2(int& on, int& value, int& rFlag) override;
    bool SetBrd(bool on) override;
    bool QueryBrd(uint8_t& on) override;
    bool ResetObi() override;
    bool GetObiStatus(float& value, int& count) override;

    // Base, rover and correction outputs.
    bool QueryStationId(std::wstring& id) override;
    bool SetStationId(const std::wstring& id) override;
    bool QueryBasePosition(double& lat, double& lon, double& height) override;
    bool SetBasePosition(double lat, double lon, double height, int referencePoint) override;
    bool SetKnownPoint(double lat, double lon, double height, int referencePoint) override;
    bool QueryRtkMode(int& mode, int& submode) override;
    bool QueryRtkModeEx(int& mode) override;
    bool SetRtkMode(int mode) override;
    bool SetRtkModeEx(int mode, int submode) override;
    bool SetRover() override;
    bool ResetRtk() override;
    bool SetArrayLength(double metres) override;
    bool SetArrayMode(bool on) override;
    bool SetBaseOutput2(int port, int format) override;
    bool SetBaseOutput4(int port1, int format1, int port2, int format2) override;
    bool QueryBaseOutputShort(int& port, int& format) override;
    bool QueryBaseOutput(int& port1, int& format1, int& port2, int& format2) override;
    bool BaseOutputOff() override;
    bool DifferentialOutputOff() override;
    bool SetRtcmType(int type, int interval) override;
    bool SetRtcmOutput(int port, int message, float period) override;
    bool SetOrbaType(int scenario, int a, int b) override;
    bool SetOrbaOutput(int port, int scenario, float period, int attribute) override;
    bool SetCmrType(int message, int interval) override;
    bool SetCmrOutput(int port, int message, float period) override;
    bool SetBaseMessageTypes(int format) override;
    bool SetBaseOutput(int format, int port) override;
    bool QueryReferenceReceiver(std::string& maker, uint8_t& flag) override;
    bool SetReferenceReceiver(const std::string& maker, int flag) override;

    // Modem, direct IP and NTRIP.
    bool ModemOn() override;
    bool ModemOff() override;
    bool InitModem() override;
    bool SetModemCsd() override;
    bool SetModemGprs(int protocol) override;
    bool SetModemGsm(const std::wstring& pin, const std::wstring& phone) override;
    bool SetModemGprsAccess(const std::wstring& pin, const std::wstring& apn, const std::wstring& login,
                            const std::wstring& password) override;
    bool SetModemKvn(bool on) override;
    bool SetModemAutoDial() override;
    bool QueryModem(int& state) override;
    bool QueryModemState(int& gprs) override;
    bool QueryModemSignal(int& gprs, int& state) override;
    bool QueryModemSettings(std::wstring& pin, std::wstring& phone) override;
    bool QueryModemGprs(std::wstring& pin, std::wstring& apn, std::wstring& login, std::wstring& password) override;
    bool SetDirectIp(const std::wstring& host, int port) override;
    bool SetDirectIpLogin(const std::wstring& host, int port, const std::wstring& login,
                          const std::wstring& password) override;
    bool DirectIpOff() override;
    bool QueryDirectIpShort(std::wstring& host, int& port) override;
    bool QueryDirectIp(std::wstring& host, int& port, std::wstring& login, std::wstring& password) override;
    bool SetNtrip(const std::wstring& host, int port, const std::wstring& login, const std::wstring& password,
                  int type) override;
    bool QueryNtrip(std::wstring& host, int& port, std::wstring& login, std::wstring& password) override;
    bool LoadNtripTable(NtripStationList& list) override;
    bool QueryMountPoint(std::wstring& mountPoint) override;
    bool SetMountPoint(const std::wstring& mountPoint) override;
    bool MountPointOff() override;

    // UHF radio.
    bool SetRadioOn() override;
    bool SetRadioOff() override;
    bool SetRadioType(int port, int model) override;
    bool SetRadioTypeD(const std::string& model) override;
    bool SetRadioTypeA(const std::string& model) override;
    bool QueryRadioType(int port, int& model) override;
    bool QueryRadioChannelTable(int port, int& count) override;
    bool QueryRadioChannels(int port, int& count, char* table1, char* table2) override;
    bool QueryRadioParameters(int port, RadioReply& reply) override;
    bool QueryRadioParametersEx(int port, int (&values)[9]) override;
    bool SetRadioParameters(int port, int model, int airSpeed, int channel, int powerLevel, int protocol, int powerMode,
                            int fec, int scrambler) override;

    // The receiver's Bluetooth radio and the antenna.
    bool StartBluetoothScan() override;
    bool GetBluetoothScanResults(BthDevice*& devices, int& count) override;
    bool QueryBluetoothState(BluetoothStatusReply& reply) override;
    bool QueryBluetooth(std::wstring& setting) override;
    bool ClearBluetoothNetwork() override;
    bool AddBluetoothNetwork(const std::wstring& address, int kind, const std::wstring& extra) override;
    bool SetBluetoothPort(const std::wstring& value) override;
    bool QueryAntennaHeight(double& height, int& method) override;
    bool SetAntennaHeight(double height, int method) override;
    bool SetAntenna(double height, double radius, double verticalOffset) override;
    bool QueryAntennaReduction(int& reduction) override;
    bool SetAntennaReduction(int reduction) override;
    bool SetAntennaName(const std::wstring& name) override;
    bool QueryAntennaName(std::wstring& name) override;
    bool SetVirtualAntenna(bool on) override;
    bool HasAntennaStatus() override;
    bool IsExternalAntennaConnected() override;
    bool IsExternalAntennaShorted() override;

    // Engine settings and the user's own commands.
    bool SetGps(bool on) override;
    bool SetGlonass(bool on) override;
    bool SetSbas(bool on) override;
    bool SetQzss(bool on) override;
    bool QueryGps(uint8_t& on) override;
    bool QueryGlonass(uint8_t& on) override;
    bool QuerySbas(uint8_t& on) override;
    bool QueryQzss(uint8_t& on) override;
    bool SetConfiguration(int index) override;
    bool QueryConfiguration(int& index) override;
    bool GetOperatingMode(int& mode, int query) override;
    bool SetOperatingMode(int mode) override;
    bool SetElevationMask(int degrees) override;
    bool QueryElevationMask(int& degrees) override;
    bool SetDynamics(int dynamics) override;
    bool SetLocalCoordSystem(bool on) override;
    bool Initialize(int mode) override;
    bool Reset() override;
    bool PowerOff() override;
    int SendUserCommand(const std::string& command) override;

    // Why the last command was refused before anything was sent (a text that would have added
    // fields or commands); empty after a command that went out. Never holds the refused value.
    std::wstring LastCommandError() const;

    // The receiver's port that answered at open (A 0 .. F 5).
    int CurrentPort() const { return currentPort_; }
    ReadThreadHandler& Reader() { return reader_; }

protected:
    // Stops and deletes the reader thread; bounded by one read time-out.
    void StopReader();
    // Starts the reader and waits (bounded) until it has set itself up; false when it could not.
    bool StartReader();
    // Sends a command and waits until `answered` holds; sent again (up to five times in all) when
    // its reply came damaged, and during Open's queries when it was lost (AskDuringOpen). `prepare`
    // runs after each BeginCommand, before the command goes out.
    bool Send(const std::string& command, const std::function<bool()>& answered, uint32_t timeoutMs,
              const std::function<void()>& prepare = {});
    // One command exchange: prepare, write, wait for the wanted reply kind.
    bool Exchange(const std::string& command, ReplyKind wanted, uint32_t timeoutMs);
    // A set command answered by ACK or NAK in time.
    bool Acknowledged(const std::string& command, uint32_t timeoutMs);
    // A set command: true only when the receiver acknowledged it.
    bool SetCommand(const std::string& command, uint32_t timeoutMs);
    uint32_t ReplyWait() const { return timings_.replyWaitMs; }
    // A wait of the receiver's protocol, scaled as the ordinary reply wait is (tests shorten both).
    uint32_t Wait(uint32_t receiverMs) const;
    // Open's steps after the receiver answered the port query: identification, NPT, NMEA output, datum.
    bool FinishOpen();
    // Every Open starts here: an earlier AbandonOpen is forgotten.
    void BeginOpen() { openAbandoned_ = false; }
    // A query of Open, asked again when its reply is lost or damaged on the line: up to five sends.
    // With `onlyWhileHeard` a send after which no sentence of the receiver came ends the asking (a
    // probe at a line speed where nothing answers keeps its single wait).
    bool AskDuringOpen(const std::function<bool()>& query, bool onlyWhileHeard);
    // A query answered by any reply: true when a reply came in time.
    bool AnyReply(const std::string& command, uint32_t timeoutMs);
    // A query of a link reply: true when that reply came in time.
    bool LinkExchange(const std::string& command, LinkReply wanted, uint32_t timeoutMs);
    // Waits until `ready` holds or the time-out passes, without clearing any flag.
    bool WaitUntil(const std::function<bool()>& ready, uint32_t timeoutMs);
    // A command answered by ACK and then by its result (OK or FAIL), or by the result at once:
    // true only for OK in time.
    bool AcknowledgedResult(const std::string& command, uint32_t firstWaitMs, uint32_t resultWaitMs);
    // Refuses a command before sending it; keeps the reason for LastCommandError.
    bool Refuse(const std::wstring& reason);
    void ClearCommandError();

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
    std::atomic<bool> openAbandoned_{false};
    // What Send does when a reply does not come at all (set by AskDuringOpen on the opening thread).
    enum class LostReplies { Fail, AskAgain, AskWhileHeard };
    LostReplies lostReplies_ = LostReplies::Fail;
    std::atomic<uint32_t> lastRecPoll_{0}; // tick count of the last unsolicited REC query
    mutable std::mutex errorLock_;
    std::wstring commandError_;
};
