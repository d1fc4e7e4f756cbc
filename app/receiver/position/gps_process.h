// The position processor: its worker thread turns each epoch that the receiver driver publishes
// into the program's current position in job coordinates. Per epoch it copies the position
// record, replaces the course by the compass heading corrected by the magnetic declination when
// the e-compass is in use, sets the device clock once from the receiver's UTC, selects the WGS 84
// realisation by the class of fix, converts into job coordinates, publishes the result, feeds the
// GPX track, averages with the point offset, lets each active logging slot add a vertex or a point
// (with its line offset and area accumulation), and updates the distance and azimuth to the target.
//
// Locks. PositionLock guards the published record and x, y, z; AveragingLock the averaged x, y, z;
// TransformationLock every use of the job coordinate system and everything the loop shares with
// the user interface thread (mean and countdown, offsets, antenna height, logging slots, area
// accumulators). The transformation lock is taken before the position or averaging lock, never
// after; the GPX writer's and the distance record's locks are taken alone. The flags the document
// reads without a lock are atomic.
//
// A conversion that fails is never published as a job position: the epoch's record is published,
// but the position is not valid and the epoch neither averages nor logs.
#pragma once

#include <atomic>
#include <memory>

#include "app/receiver/gps_com.h"
#include "app/receiver/gps_records.h"
#include "app/receiver/position/geodetic.h"
#include "app/receiver/position/gpx_writer.h"
#include "app/receiver/position/position_mean.h"
#include "app/receiver/win_thread.h"
#include "app/storage/gps_data.h"

class AreaAccumulator;
class DistanceAzimuth;
class ECompass;
class JobCoordSystem;
class LogState;
class MagneticDeclination;

// The GPS data of a logged point or GPX point from an epoch's record: position, vector, quality
// and UTC fields; occupation, antenna and offset are left to the caller.
void MakeGpxPoint(GpsData& data, const GpsPositionRecord& record);

class GPSProcess {
public:
    static constexpr int kLoggingSlots = 2;

    class ThreadHandler : public IThreadHandler {
    public:
        ThreadHandler(GpsCom* driver, JobCoordSystem* job, LogState* logStates, DistanceAzimuth* distanceAzimuth,
                      AreaAccumulator* areas, ECompass* compass, MagneticDeclination* magnetic);
        ~ThreadHandler() override;

        int Run() override;
        void RequestStop() override { stopRequested_.store(true); }

        // Binds the driver (before it opens); its NMEA rate becomes the epochs per second of the
        // processor and of logging slot 0.
        void SetReceiver(GpsCom* driver);
        // The last processed epoch: job x, y, z and its record; whether the position is valid.
        bool GetPosition(double& x, double& y, double& z, GpsPositionRecord& record);
        bool GetLocalXY(double& x, double& y);
        void SetLocalXY(double x, double y);
        void GetAveragedPosition(double& x, double& y, double& z);
        // Averages the next seconds x epochs-per-second epochs that pass the PDOP mask; the
        // driver's current record is the first sample.
        void StartAveraging(int seconds);
        // The averaging's epochs still to collect and the epochs per second, read whole while the
        // thread counts down; ClearAveraging ends the averaging with what it has collected.
        int AveragingEpochsLeft() const { return averagingCountdown_.load(); }
        int EpochsPerSecond() const { return epochsPerSecond_.load(); }
        void ClearAveraging() { averagingCountdown_.store(0); }
        // Point offset of averaged positions: metres along an azimuth in degrees.
        void SetPointOffset(double distance, double azimuth);
        // Line offset of logging slot `slot`: metres, side non-zero on the right of travel.
        void SetLineOffset(double distance, int side, int slot);
        void SetAntennaHeight(double height, bool slant);
        // GPX recording into "\My Documents\Brenlow\gpx.gpx" on or off.
        void EnableGpx(bool on);
        bool IsRecording();
        void ResetRecordingFlag();
        // Why the GPX writer writes nothing; empty when it writes or is off.
        std::wstring GpxError() { return gpx_.Error(); }

        CriticalSection PositionLock;
        CriticalSection AveragingLock;
        CriticalSection TransformationLock;

        // Read and written by the document without a lock.
        std::atomic<bool> positionValid{false};
        std::atomic<bool> pdopWithinMask{false};
        std::atomic<bool> useECompass{false};
        std::atomic<float> pdopMask{100.0f};
        std::atomic<int> lastLoggingSlot{0};
        // Set while the job transformation uses the realisation this loop chose ("ITRF00"); the
        // document clears it (under the transformation lock) when it restarts the transformation.
        std::atomic<bool> realisationFlag{false};

    private:
        friend class GPSProcess;
        void ProcessEpoch(GpsPositionRecord& record);

        std::atomic<bool> stopRequested_{false};
        std::atomic<GpsCom*> driver_;
        JobCoordSystem* job_;
        LogState* logStates_;
        DistanceAzimuth* distanceAzimuth_;
        AreaAccumulator* areas_;
        ECompass* compass_;
        MagneticDeclination* magnetic_;

        GpsPositionRecord published_{};
        double x_ = 0, y_ = 0, z_ = 0;             // published (position lock)
        double lastX_ = 0, lastY_ = 0, lastZ_ = 0; // the last successful conversion
        PositionMean mean_;
        std::atomic<int> averagingCountdown_{0};
        double averagedX_ = 0, averagedY_ = 0, averagedZ_ = 0;
        PolarOffset pointOffset_;
        LineOffset lineOffsets_[kLoggingSlots];
        double antennaHeight_ = 0;
        bool slant_ = false;
        bool setTimePending_ = true;
        std::atomic<int> epochsPerSecond_{1};
        GpxWriter gpx_{nullptr};
    };

    GPSProcess(GpsCom* driver, JobCoordSystem* job, LogState* logStates, DistanceAzimuth* distanceAzimuth,
               AreaAccumulator* areas, ECompass* compass, MagneticDeclination* magnetic);
    GPSProcess(const GPSProcess&) = delete;
    GPSProcess& operator=(const GPSProcess&) = delete;
    ~GPSProcess();

    // Starts the thread (deleting an ended one first). Callers start only without a running thread.
    void Start();
    // Asks the thread to stop and waits for it without limit; at most 1500 ms and one epoch's work.
    void Stop();
    bool IsRunning() const { return thread_ != nullptr && thread_->IsRunning(); }

    ThreadHandler& Handler() { return handler_; }

private:
    std::unique_ptr<WinThread> thread_;
    ThreadHandler handler_;
};
