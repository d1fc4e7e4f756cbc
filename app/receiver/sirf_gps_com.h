// The driver of receivers built on a SiRF chipset, on a serial port: finds the port's rate, switches
// the receiver from NMEA to SiRF binary at 57600 baud, configures it, then takes positions and
// satellites from the binary messages; while recording it writes every frame to a ".grw" raw file.
// Every other GpsCom operation answers with the interface default.
#pragma once

#include "app/receiver/gps_com.h"
#include "app/receiver/sirf_protocol.h"
#include "app/receiver/win_comm.h"
#include "app/receiver/win_thread.h"

#include "platform/files/file_modes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class SiRfGpsCom : public GpsCom {
public:
    // The driver's waits; the defaults are the receiver's, tests shorten them.
    struct Timings {
        uint32_t readTimeoutMs = 1000;     // one read of the port
        uint32_t activityWaitMs = 5000;    // a rate probe's wait for the receiver to speak
        uint32_t ackWaitMs = 5000;         // a binary command's wait for its acknowledgement
        uint32_t switchPauseMs = 1000;     // the pauses around the switch to binary
        uint32_t parametersWaitMs = 15000; // the navigation parameters after their poll
        uint32_t ephemerisPollMs = 600000; // between two ephemeris polls while recording
    };

    class ReadThreadHandler : public IThreadHandler {
    public:
        explicit ReadThreadHandler(SiRfGpsCom& driver) : driver_(driver) {}
        int Run() override;
        void RequestStop() override { stop_ = true; }
        // Takes one framed sentence or frame as the reader loop does: acknowledgements, versions,
        // parameters, positions and satellites, and the raw recording.
        void HandleFrame(sirf::Framer::Result kind, const sirf::Framer& framer);

    private:
        friend class SiRfGpsCom;
        void Record(std::string_view bytes, bool geodetic);

        SiRfGpsCom& driver_;
        std::atomic<bool> stop_{false};
        std::atomic<bool> running_{false};
        std::atomic<int> mode_{0}; // protocol of the stream: 0 not yet known, 1 NMEA, 2 binary
        GpsPositionRecord position_;
        GpsSatelliteTable satellites_;
        sirf::UsedList used_;
        bool validFix_ = false;
        mutable CriticalSection positionLock_, satelliteLock_, parametersLock_;
        GpsPositionRecord publishedPosition_;
        GpsSatelliteTable publishedSatellites_;
        int publishedChannels_ = 0;
        std::string parameters_; // the last navigation parameters (65 bytes)
        std::string version_;    // the last software version text
        std::atomic<bool> ack_{false}, okToSend_{false};
        AutoResetEvent activity_, ackEvent_, epoch_, okToSendEvent_, parametersEvent_, versionEvent_;
        // Raw recording, written by the reader only.
        files::UniqueFile rawFile_;
        int framesSinceFlush_ = 0;
        bool ephemerisPolled_ = false;
        uint32_t lastEphemerisPoll_ = 0;
    };

    SiRfGpsCom();
    explicit SiRfGpsCom(const Timings& timings);
    ~SiRfGpsCom() override;

    bool Open(const std::wstring& portName) override;
    int Close() override;
    bool WaitForEpoch() override;
    bool GetPosition(GpsPositionRecord& position) override;
    int GetSatellites(GpsSatelliteTable& table) override;
    bool SetMemory(int memory) override;
    bool QueryMemory(int& memory) override;
    bool SetRecording(bool on) override;
    bool QueryCurrentFile(std::wstring& name) override;
    bool GetCurrentFileName(std::wstring& name) override;
    bool SetFilePath(const std::wstring& path) override;
    bool GetStatusFlag23() override;
    bool IsRecordingStopped() override { return writeError_; }
    void ClearRecordingFlag() override { writeError_ = false; }
    bool SetRecordingInterval(double) override { return true; }
    bool QueryRecordingInterval(double& seconds) override;
    bool SetSbas(bool on) override;
    bool QuerySbas(uint8_t& on) override;
    bool QueryQzss(uint8_t& on) override;
    bool QueryGlonass(uint8_t& on) override;
    bool QueryGps(uint8_t& on) override;
    bool QueryElevationMask(int& degrees) override;
    bool SetElevationMask(int degrees) override;
    bool QueryAntennaHeight(double& height, int& method) override;
    bool SetAntennaHeight(double height, int method) override;
    bool QueryAntennaReduction(int& reduction) override;
    bool SetAntennaReduction(int) override { return true; }
    bool GetReceiverState56(int& state) override;
    bool CheckMode57(int mode) override { return mode == 0; }
    bool GetOperatingMode(int& mode, int query) override;
    bool Reset() override;
    bool Initialize(int) override { return Reset(); }
    int GetNmeaRate() override { return 1; }
    bool IsReaderRunning() override;
    int GetReceiverKind() override { return receiverKind_; }
    void SetReceiverKind(int kind) override { receiverKind_ = kind; }
    bool WriteString(const std::string& command) override;

    // One binary command: true when the receiver acknowledged it in time.
    bool SendAcknowledged(const std::string& payload);
    // The software version text the receiver reported last; empty before.
    std::string SoftwareVersion() const;

private:
    bool StartReader();
    void StopReader();
    bool Configure();
    bool PollParameters(std::string& parameters);
    bool StartRecordingFile();
    void StopRecording();

    Timings timings_;
    std::unique_ptr<WinThread> readerThread_;
    int receiverKind_ = 0;
    WinComm port_;
    std::mutex writeLock_;
    std::recursive_mutex commandLock_; // composite commands hold it around their exchanges
    ReadThreadHandler reader_;
    std::atomic<double> antennaHeight_{0};
    std::atomic<int> memory_{0}; // 0 "\My Documents", 1 "\Storage Card"
    // Recording state shared with the reader.
    mutable std::mutex recordLock_;
    std::wstring rawFolder_;
    std::wstring rawFileName_;
    std::string rawHeader_;
    std::atomic<bool> recording_{false};
    std::atomic<bool> fileOpen_{false};
    std::atomic<bool> writeError_{false};
};
