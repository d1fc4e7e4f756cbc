// Test helpers for the projection classes: systems written in the library's own WKT dialect, a
// projection object made for the system's projection kind exactly as the runtime makes it, and the
// projection alone in both directions (geodetic coordinates on the system's own ellipsoid, datum
// shift zero, so no datum step blurs the comparison).
#pragma once

#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/latlong_proj.h"

#include <functional>
#include <istream>
#include <string>

namespace projection_test {

// GEOGCS with a zero TOWGS84 on the ellipsoid given by a and inverse flattening, in degrees.
std::wstring Geographic(const std::wstring& datum, double a, double inverseFlattening);
// PROJCS over a geographic text with the projection and its PARAMETER list ("name",value pairs
// already formatted), metres and the two AXIS elements (east/north unless given).
inline const wchar_t* const kEastNorthAxes = L"AXIS[\"East\",EAST],AXIS[\"North\",NORTH]";
inline const wchar_t* const kSouthWestAxes = L"AXIS[\"X\",SOUTH],AXIS[\"Y\",WEST]";
std::wstring Projected(const std::wstring& name, const std::wstring& geographic, const std::wstring& projection,
                       const std::wstring& parameters, const std::wstring& axes = kEastNorthAxes);

// A system started by the runtime (StartTransfo: the object of its projection kind with its
// variant code, Initialize run); read tells that the factory made the system, ok is StartTransfo's
// result, projection the runtime's object.
struct StartedProjection {
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem runtime;
    const CS_CoordinateSystem* system = nullptr; // the factory's
    CKRAVProjection* projection = nullptr;
    bool read = false;
    int ok = 0;

    // prjFile reads the text in projection-file mode, as the program reads a ".prj" file.
    explicit StartedProjection(const std::wstring& wkt, bool prjFile = false);
    // Sets the datum's shift to zero, so that Forward and Inverse compare the projection alone.
    void DropDatumShift();
    CKRAVLatLongProj& Geodetic() const { return static_cast<CKRAVLatLongProj&>(*projection); }
    // Latitude, longitude in degrees on the system's ellipsoid to grid metres, through the class's
    // TransFromWGS84 (datum shift zero).
    void Forward(double latitude, double longitude, double& first, double& second) const;
    // Grid metres back to latitude and longitude in degrees, through TransIntoWGS84.
    void Inverse(double first, double second, double& latitude, double& longitude) const;
    // Result 18 in degrees and result 19 of the last conversion.
    double Convergence() const;
    double Scale() const;
};

// Each line of a peer data file but blanks and "#" comments, as its first word and the rest.
void ForEachPeerLine(const std::string& path, const std::function<void(const std::string&, std::istream&)>& take);

// Metres on the ground between two nearby points given in degrees.
double GroundDistance(double lat1, double lon1, double lat2, double lon2);

// Degrees, minutes, seconds to decimal degrees (west and south negative through the sign of d).
double Dms(double d, double m, double s);

} // namespace projection_test
