// The job document: owns what a job needs at run time — the job coordinate system, the receiver
// driver, the position processor with its two logging slots, distance and area accumulators, the
// external device drivers, the compass and the magnetic model. Until the job storages exist the
// document holds the empty default job (WGS 84, no layers): New keeps it, and Open reports that
// the file cannot be opened and keeps it too.
#pragma once

#include "app/devices/e_compass.h"
#include "app/devices/locator_rd8000.h"
#include "app/devices/locator_vlocpro.h"
#include "app/devices/marker_locator.h"
#include "app/devices/tru_pulse.h"
#include "app/receiver/gps_com.h"
#include "app/receiver/position/area_accumulator.h"
#include "app/receiver/position/distance_azimuth.h"
#include "app/receiver/position/gps_process.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/magnetic_declination.h"
#include "platform/ui/document.h"

#include <memory>

// Makes the framework's start-up New succeed without asking for a job; cleared by New and Open.
extern int FirstNewDocument;
// The job system is geographic / metres per linear unit of the job system.
extern unsigned char JobIsGeographic;
extern double JobUnitMetres;

class CKVBDoc : public ui::Document {
public:
    CKVBDoc();
    ~CKVBDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::wstring& path) override;

    // "Stop logging?" when the current slot logs a feature; false when the user keeps logging.
    bool ConfirmStopLogging();
    void StopLogging(int slot);
    void ApplyJobCoordinateSystem();

    GpsCom* Receiver() const { return receiver_.get(); }
    void SetReceiver(std::unique_ptr<GpsCom> driver);
    GPSProcess& Process() { return process_; }
    JobCoordSystem& CoordSystem() { return jobSystem_; }
    DistanceAzimuth& Target() { return distanceAzimuth_; }

    // The job document's message-box step for a closed device; here for start-up.
    TruPulse& RangeFinder() { return truPulse_; }
    MarkerLocator& Marker() { return markerLocator_; }
    CLocatorRD8000& CableLocator1() { return rd8000_; }
    CLocatorVLocPro& CableLocator2() { return vlocPro_; }
    ECompass& Compass() { return compass_; }

    // Lengths and areas in the user's display units (display_units.h), by the settings.
    double DistUnitsToMetres(double value) const;
    double MetresToDistUnits(double metres) const;
    double LongDistUnitsToMetres(double value) const;
    double MetresToLongDistUnits(double metres) const;
    double MetresToAreaUnits(double squareMetres) const;

    int ready = 1;    // cleared while a modal step runs; the view's tick waits for it
    int jobReady = 0; // a job with a valid coordinate system is open
    int currentSlot = 0;

private:
    std::unique_ptr<GpsCom> receiver_;
    JobCoordSystem jobSystem_;
    LogState logStates_[GPSProcess::kLoggingSlots];
    DistanceAzimuth distanceAzimuth_;
    AreaAccumulator areas_[GPSProcess::kLoggingSlots];
    MarkerLocator markerLocator_;
    CLocatorRD8000 rd8000_;
    CLocatorVLocPro vlocPro_;
    TruPulse truPulse_;
    ECompass compass_;
    MagneticDeclination magnetic_;
    // Last: stopped first when the document goes, before the driver and the slots it uses.
    GPSProcess process_;
};
