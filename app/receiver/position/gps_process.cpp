/*
 * Turns receiver epochs into a job position on a worker thread and hands it to other threads
 * through locked copies. Start runs the handler's loop, which waits for an epoch, copies its
 * record and passes it to ProcessEpoch. There the record goes through course correction, the fix
 * test, conversion, publication, averaging and logging, in that order. The setters store offsets,
 * antenna height and averaging counts under the lock that ProcessEpoch holds while using them, so
 * a change takes effect between epochs, not within one. Stop has to end the loop before the
 * objects behind the handler's pointers go away.
 */
#include "app/receiver/position/gps_process.h"

#include <algorithm>

#include "app/devices/e_compass.h"
#include "app/receiver/position/area_accumulator.h"
#include "app/receiver/position/distance_azimuth.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/magnetic_declination.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_ops.h"
#include "platform/time/device_clock.h"

namespace {
const wchar_t* const kGpxFolder = L"\\My Documents\\Brenlow";

// The job's conversion into x, y, z where it succeeds; a point it cannot convert leaves them as
// they were.
bool ConvertKeeping(JobCoordSystem& job, double latitude, double longitude, double height, double& x, double& y,
                    double& z) {
    // The conversion writes into temporaries, so a call that fails half way cannot leave the
    // caller with a mixture of new and old coordinates.
    double cx, cy, cz;
    if (!job.FromWgs84(latitude, longitude, height, cx, cy, cz))
        return false;
    x = cx;
    y = cy;
    z = cz;
    return true;
}
} // namespace

// The utc array runs from year at index 0 to millisecond at index 6, and velocity holds the three
// vector components. The GLONASS count shrinks to a flag: 5 satellites used gives true, 0 gives
// false.
void MakeGpxPoint(GpsData& data, const GpsPositionRecord& record) {
    data.latitude = record.latitude;
    data.longitude = record.longitude;
    data.altitude = record.ellipsoidHeight;
    data.deltaX = record.velocity[0];
    data.deltaY = record.velocity[1];
    data.deltaZ = record.velocity[2];
    data.satellites = record.satellitesUsed;
    data.pdop = record.pdop;
    data.status = record.fixStatus;
    data.glonass = record.glonassUsed != 0;
    data.hrms = record.hrms;
    data.vrms = record.vrms;
    data.year = record.utc[0];
    data.month = record.utc[1];
    data.day = record.utc[2];
    data.hour = record.utc[3];
    data.minute = record.utc[4];
    data.second = record.utc[5];
    data.millisecond = record.utc[6];
}

// The pointers are borrowed and must outlive the running thread. The loop tests the others for
// null before use but not the job, which therefore has to exist. The log states and areas are
// arrays indexed by slot, so they need kLoggingSlots elements when given.
GPSProcess::ThreadHandler::ThreadHandler(GpsCom* driver, JobCoordSystem* job, LogState* logStates,
                                         DistanceAzimuth* distanceAzimuth, AreaAccumulator* areas, ECompass* compass,
                                         MagneticDeclination* magnetic)
    : driver_(driver), job_(job), logStates_(logStates), distanceAzimuth_(distanceAzimuth), areas_(areas),
      compass_(compass), magnetic_(magnetic) {
    mean_.Reset();
}

GPSProcess::ThreadHandler::~ThreadHandler() = default;

// A null driver or a rate of 0 or less counts as one epoch per second, so that StartAveraging
// never multiplies the seconds by zero or a negative rate. The log state is changed under the
// transformation lock because the loop may be stepping it at that moment.
void GPSProcess::ThreadHandler::SetReceiver(GpsCom* driver) {
    driver_.store(driver);
    const int rate = driver != nullptr ? driver->GetNmeaRate() : 1;
    epochsPerSecond_.store(rate > 0 ? rate : 1);
    if (logStates_ != nullptr) {
        CriticalSection::Lock lock(TransformationLock);
        logStates_[0].SetEpochsPerSecond(epochsPerSecond_.load());
    }
}

// Coordinates and record are copied under one lock, since ProcessEpoch publishes them together
// under it. When the result is false the outputs are still filled, with what was published last.
bool GPSProcess::ThreadHandler::GetPosition(double& x, double& y, double& z, GpsPositionRecord& record) {
    CriticalSection::Lock lock(PositionLock);
    x = x_;
    y = y_;
    z = z_;
    record = published_;
    return positionValid.load();
}

bool GPSProcess::ThreadHandler::GetLocalXY(double& x, double& y) {
    CriticalSection::Lock lock(PositionLock);
    x = x_;
    y = y_;
    return positionValid.load();
}

// Overwrites the published x and y until the next epoch with a fix publishes its own. The last
// converted position is kept apart in lastX_ and lastY_ and does not change here.
void GPSProcess::ThreadHandler::SetLocalXY(double x, double y) {
    CriticalSection::Lock lock(PositionLock);
    x_ = x;
    y_ = y;
}

void GPSProcess::ThreadHandler::GetAveragedPosition(double& x, double& y, double& z) {
    CriticalSection::Lock lock(AveragingLock);
    x = averagedX_;
    y = averagedY_;
    z = averagedZ_;
}

// The driver is asked before the lock is taken, so the loop is not held up by that call. Mean and
// countdown then change together under the lock, so no epoch can add to a fresh mean with an old
// count. At 5 epochs per second, 10 seconds give a countdown of 50 and, with the first sample, a
// mean of 51.
void GPSProcess::ThreadHandler::StartAveraging(int seconds) {
    GpsPositionRecord record;
    GpsCom* driver = driver_.load();
    if (driver != nullptr)
        driver->GetPosition(record);
    CriticalSection::Lock lock(TransformationLock);
    mean_.Reset();
    mean_.Add(record.latitude, record.longitude, record.ellipsoidHeight);
    averagingCountdown_ = epochsPerSecond_.load() * seconds;
}

void GPSProcess::ThreadHandler::SetPointOffset(double distance, double azimuth) {
    CriticalSection::Lock lock(TransformationLock);
    pointOffset_.Set(distance, azimuth);
}

// A slot outside the array is ignored, which keeps the index below within lineOffsets_.
void GPSProcess::ThreadHandler::SetLineOffset(double distance, int side, int slot) {
    if (slot < 0 || slot >= kLoggingSlots)
        return;
    CriticalSection::Lock lock(TransformationLock);
    lineOffsets_[slot].Set(distance, side);
}

void GPSProcess::ThreadHandler::SetAntennaHeight(double height, bool slant) {
    CriticalSection::Lock lock(TransformationLock);
    antennaHeight_ = height;
    slant_ = slant;
}

// The folder has to exist before the writer opens the track in it. The writer has its own lock, so
// none of the handler's locks is needed.
void GPSProcess::ThreadHandler::EnableGpx(bool on) {
    files::CreateFolders(kGpxFolder); // an existing folder is no failure
    gpx_.Enable(on ? files::kGpxTrackFile : nullptr);
}

bool GPSProcess::ThreadHandler::IsRecording() {
    GpsCom* driver = driver_.load();
    return driver != nullptr && driver->IsRecordingStopped();
}

void GPSProcess::ThreadHandler::ResetRecordingFlag() {
    if (GpsCom* driver = driver_.load())
        driver->ClearRecordingFlag();
}

int GPSProcess::ThreadHandler::Run() {
    while (!stopRequested_.load()) {
        GpsCom* driver = driver_.load();
        if (driver == nullptr || !driver->WaitForEpoch()) {
            // Without an epoch the last coordinates stay readable but count as invalid. The
            // compass still turns the published course; it is the plain heading here, because
            // there is no current position to compute a declination from.
            positionValid.store(false);
            if (useECompass.load() && compass_ != nullptr) {
                // The compass is read before the lock is taken, so readers of the position do not
                // wait for the device.
                const double heading = compass_->GetHeading();
                CriticalSection::Lock lock(PositionLock);
                published_.course = heading;
            }
            continue;
        }
        GpsPositionRecord record;
        driver->GetPosition(record);
        ProcessEpoch(record);
    }
    return 0;
}

// Runs on the worker thread for one epoch and may change the caller's record: the course in it is
// replaced before it is published and before the line offsets use it.
void GPSProcess::ThreadHandler::ProcessEpoch(GpsPositionRecord& record) {
    if (useECompass.load() && compass_ != nullptr) {
        const double heading = compass_->GetHeading();
        const double declination =
            magnetic_ != nullptr ? magnetic_->Compute(record.latitude, record.longitude, record.ellipsoidHeight) : 0.0;
        // One correction by a full turn is enough for a heading within 0 to 360 and a declination
        // smaller than a turn: 355 + 10 = 365 becomes 5, and 3 - 8 = -5 becomes 355.
        double course = declination + heading;
        if (course > 360.0)
            course -= 360.0;
        if (course < 0.0)
            course += 360.0;
        record.course = course;
    }
    // An epoch without a fix ends here: the published record and coordinates stay those of an
    // earlier epoch, and nothing is averaged, logged or added to the track.
    if (record.fixStatus == 0 || record.satellitesUsed <= 0) {
        positionValid.store(false);
        return;
    }
    // This follows the fix test, so the clock is set from an epoch that has a position.
    if (setTimePending_) {
        // Once per processor; a clock that refuses the time is not asked again.
        devclock::SystemTime utc;
        utc.year = record.utc[0];
        utc.month = record.utc[1];
        utc.day = record.utc[2];
        utc.hour = record.utc[3];
        utc.minute = record.utc[4];
        utc.second = record.utc[5];
        utc.milliseconds = record.utc[6];
        devclock::SetSystemTime(utc);
        setTimePending_ = false;
    }

    // The track point is built from the WGS 84 record itself, so it is written even when the job
    // conversion fails or the PDOP is above the mask.
    GpsData gpxPoint;
    MakeGpxPoint(gpxPoint, record);
    bool converted = false;
    bool withinMask = false;
    {
        CriticalSection::Lock transformation(TransformationLock);
        // Autonomous and SBAS fixes are taken in ITRF00 of the day, corrected ones in the
        // standard realisation; the transformation restarts only when the class changes.
        if (record.fixStatus > 2 && realisationFlag.load()) {
            job_->UseDefaultWgs84();
            realisationFlag.store(false);
        } else if (record.fixStatus <= 2 && !realisationFlag.load()) {
            // The flag is also false after the document has restarted the transformation, so the
            // next epoch of this class selects the realisation again although the class of fix has
            // not changed.
            job_->UseRealisation(0);
            realisationFlag.store(true);
        }

        converted =
            ConvertKeeping(*job_, record.latitude, record.longitude, record.ellipsoidHeight, lastX_, lastY_, lastZ_);
        // Averaging and logging work on these copies; the published position remains that of the
        // single epoch, not the mean.
        double x = lastX_, y = lastY_, z = lastZ_;
        {
            CriticalSection::Lock position(PositionLock);
            published_ = record;
            x_ = lastX_;
            y_ = lastY_;
            z_ = lastZ_;
        }

        withinMask = record.pdop <= pdopMask.load();
        if (converted && withinMask) {
            const bool geographic = job_->IsGeographic();
            double latitude = record.latitude, longitude = record.longitude, height = record.ellipsoidHeight;
            if (averagingCountdown_ > 0) {
                // The mean is formed in latitude, longitude and height and replaces the epoch's
                // values before conversion. When the countdown goes from 1 to 0 in this epoch, the
                // logging below runs at once and takes the mean as its position.
                mean_.Add(latitude, longitude, height);
                mean_.GetMean(latitude, longitude, height);
                if (ConvertKeeping(*job_, latitude, longitude, height, x, y, z)) {
                    double ox = x, oy = y, oz = z;
                    if (pointOffset_.Distance() > 0.0) {
                        double lon = longitude, lat = latitude;
                        // The offset is applied in degrees, longitude first, and the result then
                        // converted, so the metres of the offset do not depend on the job's units.
                        // The scale has no effect in this geographic case.
                        pointOffset_.Apply(lon, lat, true, 1.0);
                        ConvertKeeping(*job_, lat, lon, height, ox, oy, oz);
                    }
                    CriticalSection::Lock averaging(AveragingLock);
                    averagedX_ = ox;
                    averagedY_ = oy;
                    averagedZ_ = oz;
                }
                // Never below 0: the document may clear the count between the test and here.
                int left = averagingCountdown_.load();
                // A failed exchange loads the current count into left, so a count cleared to 0
                // ends the loop. Storing left - 1 blindly could give -1, and the test for 0 below
                // would then keep logging off.
                while (left > 0 && !averagingCountdown_.compare_exchange_weak(left, left - 1)) {
                }
            }
            if (averagingCountdown_ == 0 && logStates_ != nullptr) {
                // The limit set by the document is cut to the last slot that exists; a negative
                // one logs nothing.
                const int last = std::min(lastLoggingSlot.load(), kLoggingSlots - 1);
                for (int i = 0; i <= last; ++i) {
                    LogState& state = logStates_[i];
                    if (!state.IsActive())
                        continue;
                    // Each slot starts again from the unshifted position, so the offset of one
                    // slot does not add to that of the next.
                    double xi = x, yi = y, zi = z;
                    double lat = latitude, lon = longitude;
                    double bearing = 0.0;
                    if (lineOffsets_[i].Distance() > 0.0) {
                        // With a course of 90, an offset to the right moves the point along 180
                        // and one to the left along 0; that azimuth is logged as the offset
                        // bearing. The offset is horizontal, so the height converted with it is
                        // dropped and zi stays.
                        bearing = lineOffsets_[i].Apply(lon, lat, record.course, true, 1.0);
                        double oz;
                        if (!job_->FromWgs84(lat, lon, height, xi, yi, oz))
                            continue; // no vertex where the offset position cannot be converted
                    }
                    GpsData data;
                    MakeGpxPoint(data, record);
                    data.occupationTime = 0;
                    data.antennaHeight = antennaHeight_;
                    data.antennaSlant = slant_;
                    data.offsetDistance = lineOffsets_[i].Distance();
                    data.offsetBearing = bearing;
                    // Step comes first in the condition, so the slot logs even when there are no
                    // accumulators. The area takes a point only where Step returns true.
                    if (state.Step(xi, yi, zi, geographic, &data) && areas_ != nullptr) {
                        if (geographic)
                            areas_[i].AddPoint(lat, lon, true);
                        else {
                            // Dividing by the job units per metre brings the coordinates back to
                            // metres: with 3.2808 feet to the metre, 328.08 becomes 100. Northing
                            // goes first, as latitude does in the other branch.
                            const double perMetre = job_->MetresToLinearUnit(1.0);
                            areas_[i].AddPoint(yi / perMetre, xi / perMetre, false);
                        }
                    }
                }
            }
        }
        pdopWithinMask.store(withinMask);
    }
    // The writer's lock is taken alone, after the transformation lock is released.
    gpx_.AddPoint(&gpxPoint);
    if (distanceAzimuth_ != nullptr)
        distanceAzimuth_->Update(record.latitude, record.longitude);
    positionValid.store(converted);
}

GPSProcess::GPSProcess(GpsCom* driver, JobCoordSystem* job, LogState* logStates, DistanceAzimuth* distanceAzimuth,
                       AreaAccumulator* areas, ECompass* compass, MagneticDeclination* magnetic)
    : handler_(driver, job, logStates, distanceAzimuth, areas, compass, magnetic) {}

// The explicit stop is needed because members are destroyed in reverse order: handler_ would go
// before thread_, while the loop was still running on it.
GPSProcess::~GPSProcess() {
    Stop();
}

void GPSProcess::Start() {
    // A second start (a receiver replaced while start-up was still connecting) must not leave the
    // first thread running unowned beside the new one: it would outlive the document.
    Stop();
    handler_.stopRequested_.store(false); // a processor stopped before may run again
    thread_ = std::make_unique<WinThread>(handler_);
}

// Does nothing when no thread was started. The caller must not hold a lock that the loop takes,
// such as the transformation lock, or the wait without limit would never end.
void GPSProcess::Stop() {
    if (!thread_)
        return;
    thread_->RequestStop();
    thread_->Wait(kInfinite);
    thread_.reset();
}
