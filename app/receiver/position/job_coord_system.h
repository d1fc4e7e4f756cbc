// The job's coordinate system together with the transformation that serves it. Every conversion
// between WGS 84 and job coordinates passes through it. WGS 84 side: latitude and longitude in
// degrees, ellipsoidal height in metres. Job side: x, y, z; for a geographic job x is the
// longitude and y the latitude in degrees (whatever angular unit the system declares), otherwise
// easting and northing in the system's linear unit; z in the unit of the vertical part.
//
// A conversion either converts or fails: without a started job system (a failed SetWkt) and when
// the receiver's local system cannot be built, the conversions return false and write nothing,
// so that no position passes through unconverted as if it were in job coordinates.
//
// The holder has no lock. Every use, from any thread, and every change of the WGS 84 realisation
// is made while holding the position processor's transformation lock.
#pragma once

#include <memory>
#include <string>

#include "coordinates/transform/engine/coordinate_system.h"

class CS_CoordinateSystem;
class CTULMCoordinateSystemFactory;
class CriticalSection;

class JobCoordSystem {
public:
    // Frames that UseRealisation picks from by index.
    static constexpr int kRealisationFrameCount = 13;
    static const wchar_t* const WgsRealisationFrames[kRealisationFrameCount];

    // WGS 84 (the default text) as job system.
    JobCoordSystem();
    JobCoordSystem(const JobCoordSystem&) = delete;
    JobCoordSystem& operator=(const JobCoordSystem&) = delete;
    ~JobCoordSystem();

    // Replaces the job system; a bare projected or geographic system is completed into a compound
    // one with ellipsoidal heights. False when the text does not parse (job system unchanged) or
    // the transformation cannot start (no job system until the next success). prjLoading sets the
    // library's projection-file switch for the parse; it is off after every return.
    bool SetWkt(const std::wstring& wkt, bool prjLoading);
    // The job system's WKT; empty without a job system.
    std::wstring GetWkt() const;
    bool HasSystem() const { return jobSystem_ != nullptr; }

    bool FromWgs84(double latitude, double longitude, double height, double& x, double& y, double& z);
    bool ToWgs84(double x, double y, double z, double& latitude, double& longitude, double& height);

    // True when the horizontal system is absent or geographic.
    bool IsGeographic() const;
    // True when the horizontal system is geographic with the radian as its angular unit.
    bool IsGeographicInRadians() const;
    // A length in metres in the job's linear unit (unchanged without a usable unit).
    double MetresToLinearUnit(double metres) const;

    // Restarts the transformation with the standard WGS 84 realisation; the start's result.
    bool UseDefaultWgs84();
    // Restarts it with frame `index` of WgsRealisationFrames at the epoch of the device's current
    // local date; the result of setting the realisation.
    bool UseRealisation(int index);

    // Whether a system given as WKT equals the job system; false without one or for bad text.
    bool IsSameSystem(const std::wstring& wkt);
    // The receiver delivers positions in the local system sent with its corrections.
    void SetReceiverLocal(bool on) { receiverLocal_ = on ? 1 : 0; }

    // The parts the coordinate-system forms work on. They keep the references of the object they
    // write back (the holder releases the last one), restart the transformation on it, and do all of
    // it holding TransformationLock when there is one. Null as system: no job system.
    const CS_CoordinateSystem* SystemObject() const { return jobSystem_; }
    void SetSystemObject(const CS_CoordinateSystem* system) {
        jobSystem_ = system;
        receiverLocalBuilt_ = 0;
    }
    CKRAVCoordinateSystem* Transformation() { return transformation_.get(); }
    CTULMCoordinateSystemFactory* Factory() { return factory_.get(); }
    // The lock every conversion through this holder takes (the position processor's); null for a
    // holder used by one thread only.
    CriticalSection* TransformationLock() const { return transformationLock_; }
    void SetTransformationLock(CriticalSection* lock) { transformationLock_ = lock; }

private:
    void BuildReceiverLocalSystem();
    bool ReceiverLocalToWgs84(double latitude, double longitude, double height, CKRAVGeoPos& wgs);
    bool Wgs84ToReceiverLocal(const CKRAVGeoPos& wgs, double& latitude, double& longitude, double& height);
    void ReleaseJobSystem();

    const CS_CoordinateSystem* jobSystem_ = nullptr;
    std::unique_ptr<CKRAVCoordinateSystem> transformation_;
    std::unique_ptr<CTULMCoordinateSystemFactory> factory_;
    unsigned char receiverLocal_ = 0;
    CriticalSection* transformationLock_ = nullptr;
    CKRAVCoordinateSystem receiverLocalTransformation_;
    unsigned char receiverLocalBuilt_ = 0;
    unsigned char receiverLocalInRadians_ = 0;
};

// The default WGS 84 text: a compound system of WGS 84 degrees and ellipsoidal heights.
std::wstring GetWgs84Wkt();
// Whether two coordinate-system objects describe the same system.
bool IsSameCoordinateSystem(const CS_CoordinateSystem* a, const CS_CoordinateSystem* b);
// Rewrites a job WKT in place into the form written to ".prj" files (projected or geographic part
// only, unit names normalised, false easting and northing in the linear unit, degrees); false
// with the text unchanged when it cannot be set.
bool NormalizePrjWkt(std::wstring& wkt);
