// The root of every step of a prepared transformation: datum objects (geodetic, geocentric) and
// map projections. It holds the 24 intermediate results of the last conversion, the datum
// description the datum set-up fills, the generic conversions through WGS 84 geographic
// coordinates, and the named-parameter reader every projection class uses.
//
// Class tree: CKRAVProjection <- CKRAVGeocentricProj <- CKRAVLatLongProj <- every map projection.
// Virtual operations, in slot order:
//   Initialize (system) -> int           prepare from a coordinate-system object; 1 ok, 0 failed
//   TransIntoWGS84 (local, wgs84 xyz)    local position to WGS 84 geocentric
//   TransFromWGS84 (wgs84 xyz, local)    WGS 84 geocentric to the local position
//   TransIntoLGWGS84 (local, wgs84 geo)  TransIntoWGS84, then geocentric to geographic
//   TransFromLGWGS84 (wgs84 geo, local)  records results 0 to 5, then TransFromWGS84
//   ReadParameters (system, requests, n) named projection parameters into members
// Map projections add Forward (local geodetic to grid) and Inverse (grid to local geodetic); see
// CKRAVLatLongProj.
//
// Objects are made by the runtime (CKRAVCoordinateSystem::StartTransfo), live until its
// StopTransfo, and are not copied.
#pragma once

#include "coordinates/transform/engine/geo_pos.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/runtime_class.h"
#include "krav_export.h"

#include <cmath>
#include <limits>
#include <string>

class CS_CoordinateSystem;
class CKRAVTerrestrialReferenceFrame;

// One row of a ReadParameters table: the projection parameter's name (compared without regard to
// case), the member that receives it, and the factor it is multiplied by (0.0174532925199433 for
// an angle given in degrees, 1 for metres and ratios).
struct KRAVParameterRequest {
    const wchar_t* name;
    double* target;
    double factor;
};

// Datum-grid kinds of the datum set-up.
enum KRAVDatumGridKind { KRAV_GRID_NONE = 0, KRAV_GRID_NADCON = 1, KRAV_GRID_GR3DF97A = 2, KRAV_GRID_HPGN = 9 };

// Shift methods of a datum description.
enum KRAVShiftMethod { KRAV_SHIFT_SEVEN_PARAMETERS = 0, KRAV_SHIFT_CHAIN = 1, KRAV_SHIFT_NTV2 = 2 };

class KRAV_API CKRAVProjection : public CKRAVObject {
    KRAV_DECLARE_DYNCREATE(CKRAVProjection)
public:
    CKRAVProjection();
    CKRAVProjection(const CKRAVProjection&) = delete;
    CKRAVProjection& operator=(const CKRAVProjection&) = delete;
    ~CKRAVProjection() override;

    // Does nothing here; returns 1.
    virtual int Initialize(const CS_CoordinateSystem* system);
    // Do nothing here.
    virtual void TransIntoWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84);
    virtual void TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local);
    // Slot 5, then WGS 84 geocentric to geographic (latitude, longitude in radians, height).
    virtual void TransIntoLGWGS84(const CKRAVGeoPos& local, CKRAVGeoPos& wgs84);
    // Clears the results, records 0 to 5 (and 21 when the datum's chain fell back), then slot 6.
    virtual void TransFromLGWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& local);
    // Reads the projection of a projected system parameter by parameter; each parameter goes to the
    // first request of the same name (factor times its value; a longitude gets the prime meridian
    // of the geographic system added, so that every projection counts from Greenwich). 1 when the
    // matches equal count.
    virtual int ReadParameters(const CS_CoordinateSystem* system, const KRAVParameterRequest* requests, int count);

    // True when a conversion through this object reads and writes nothing library-wide (no shared
    // grid, model table or lazily loaded data), so the runtime may convert without the library
    // lock. The safe answer, false, is the default; a class says true only for itself (not for
    // classes derived from it), after checking its datum with DatumIsSelfContained.
    virtual bool ConvertsWithoutLibraryState() const { return false; }

    // Result 18 = m_convergence (degrees) in radians, result 19 = m_scale. Inline: every Forward
    // and Inverse calls it, and a call into the library goes through its import table.
    void StoreGridFactors() {
        SetResult(KRAV_CONVERGENCE, m_convergence * krav::kDegToRad);
        SetResult(KRAV_POINT_SCALE, m_scale);
    }

    void SetResult(int index, double value) {
        m_value[index] = value;
        m_got[index] = 1;
        m_resultsSet |= 1u << index;
    }
    // Clears the results set since the last clear (the others are clear already).
    void ClearResults();
    // Bit i: result i set since the last ClearResults; every other result is clear.
    unsigned ResultsSet() const { return m_resultsSet; }

    // The first parameter a failed ReadParameters did not find (a name of its table), else null.
    const wchar_t* m_missingParameter = nullptr;

    int m_datumGridKind;   // KRAVDatumGridKind
    int m_variant;         // set by the runtime before Initialize; read by projection classes
    char m_datumName[128]; // ANSI, for the HPGN area lookup
    char m_systemName[128];
    double m_convergence; // degrees, written by Forward / Inverse
    double m_scale;
    int m_got[KRAV_RESULT_COUNT];
    double m_value[KRAV_RESULT_COUNT];
    CKRAVTerrestrialReferenceFrame* m_chainFrame; // not owned
    double m_chainEpoch;
    int m_plateKind; // -1 none, 0 HTDP, 1 NNR-NUVEL1A plate
    std::wstring m_plateName;
    std::wstring m_ntv2FileName;
    int m_shiftMethod;   // KRAVShiftMethod; other values behave as seven parameters
    int m_chainFallback; // 1: the datum's chain or grid failed to set up; result 21 on every From

    // The geographic and geocentric forms of the WGS 84 position of the conversion under way. A
    // datum that is WGS 84 itself (no shift, the WGS 84 ellipsoid) takes the geographic form
    // instead of solving the geocentric one again; the geocentric form tells that the position
    // handed on is still this one.
    struct Wgs84Forms {
        bool set = false;
        bool geographicOnly = false;    // the caller wants only the geographic form
        bool geocentricSkipped = false; // the datum gave the geographic form and no geocentric one
        bool longitudeOnly = false;     // of the geographic form only the longitude holds
        CKRAVGeoPos geographic;
        CKRAVGeoPos geocentric;
        double w = 1.0; // sqrt(1 - e2 sin^2) of the geographic latitude on WGS 84 (TransFromLGWGS84)
        bool Holds(const CKRAVGeoPos& xyz) const {
            return set && xyz.x == geocentric.x && xyz.y == geocentric.y && xyz.z == geocentric.z;
        }
    };
    Wgs84Forms m_fromForms; // set by TransFromLGWGS84 for its slot 6
    Wgs84Forms m_intoForms; // set by a datum's slot 5, read by TransIntoLGWGS84

    // The sine and cosine of the latitude last asked for: a conversion needs them in several
    // steps (geocentric form, height scale, projection) for the same latitude.
    void SinCosLatitude(double latitude, double& s, double& c) const { m_latitudeTrig.Get(latitude, s, c); }
    // The same for the longitude (geocentric form and projection).
    void SinCosLongitude(double longitude, double& s, double& c) const { m_longitudeTrig.Get(longitude, s, c); }

private:
    struct KeptSinCos {
        double angle = std::numeric_limits<double>::quiet_NaN();
        double sin = 0.0;
        double cos = 1.0;
        void Get(double a, double& s, double& c) {
            if (!(a == angle)) {
                sin = std::sin(a);
                cos = std::cos(a);
                angle = a;
            }
            s = sin;
            c = cos;
        }
    };
    unsigned m_resultsSet = 0; // bit i: result i set since the last ClearResults
    mutable KeptSinCos m_latitudeTrig;
    mutable KeptSinCos m_longitudeTrig;
};
