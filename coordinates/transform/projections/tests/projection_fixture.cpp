/*
 * Writes a coordinate system as WKT, starts it, and carries points through its projection. Forward
 * goes from degrees to an intermediate WGS84 position by the geodetic base class, then to the grid
 * by the projection object; Inverse runs the same two steps backwards. A conversion can leave its
 * convergence and scale in that object, where Convergence and Scale read them, so a caller takes
 * them before converting the next point.
 */
#include "coordinates/transform/projections/tests/projection_fixture.h"

#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/transform/engine/krav_math.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace projection_test {

namespace {
// Fifteen significant digits bring a decimal such as 298.257222101 into the text as it was typed,
// with no binary tail.
std::wstring Number(double value) {
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.15g", value);
    return buffer;
}
} // namespace

std::wstring Geographic(const std::wstring& datum, double a, double inverseFlattening) {
    return L"GEOGCS[\"\",DATUM[\"" + datum + L"\",SPHEROID[\"" + datum + L"\"," + Number(a) + L"," +
           Number(inverseFlattening) +
           L"],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],"
           L"AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
}

std::wstring Projected(const std::wstring& name, const std::wstring& geographic, const std::wstring& projection,
                       const std::wstring& parameters, const std::wstring& axes) {
    return L"PROJCS[\"" + name + L"\"," + geographic + L",PROJECTION[\"" + projection + L"\"]," + parameters +
           L",UNIT[\"Meters\",1]," + axes + L"]";
}

StartedProjection::StartedProjection(const std::wstring& wkt, bool prjFile) {
    // The mode is set for this one parse and switched off before the null check, so a rejected
    // text cannot leave it on for the next system.
    SetPrjLoading(prjFile);
    system = factory.CreateFromWKT(wkt.c_str());
    SetPrjLoading(false);
    // ok stays 0 and projection null here, so callers check ok before they convert.
    if (system == nullptr)
        return;
    read = true;
    ok = runtime.StartTransfo(system);
    projection = runtime.GetProjection();
}

void StartedProjection::DropDatumShift() {
    CKRAVLatLongProj& geodetic = Geodetic();
    geodetic.m_datumGridKind = KRAV_GRID_NONE;
    geodetic.m_shiftMethod = KRAV_SHIFT_SEVEN_PARAMETERS;
    geodetic.SetShift(L"", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
}

void StartedProjection::Forward(double latitude, double longitude, double& first, double& second) const {
    CKRAVGeoPos geodetic(latitude * krav::kDegToRad, longitude * krav::kDegToRad, 0.0), xyz, grid;
    // The qualified name runs the base class's own geodetic step; an unqualified call could
    // dispatch to the projection's override.
    Geodetic().CKRAVLatLongProj::TransIntoWGS84(geodetic, xyz);
    projection->TransFromWGS84(xyz, grid);
    first = grid.x;
    second = grid.y;
}

void StartedProjection::Inverse(double first, double second, double& latitude, double& longitude) const {
    CKRAVGeoPos grid(first, second, 0.0), xyz, geodetic;
    projection->TransIntoWGS84(grid, xyz);
    Geodetic().CKRAVLatLongProj::TransFromWGS84(xyz, geodetic);
    latitude = geodetic.x * krav::kRadToDeg;
    longitude = geodetic.y * krav::kRadToDeg;
}

double StartedProjection::Convergence() const {
    return projection->m_value[KRAV_CONVERGENCE] * krav::kRadToDeg;
}

double StartedProjection::Scale() const {
    return projection->m_value[KRAV_POINT_SCALE];
}

void ForEachPeerLine(const std::string& path, const std::function<void(const std::string&, std::istream&)>& take) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        take(kind, fields);
    }
}

double GroundDistance(double lat1, double lon1, double lat2, double lon2) {
    double dLon = lon1 - lon2;
    // 179.9995 and -179.9995 differ by 359.999, which becomes -0.001, the short way round.
    if (dLon > 180.0)
        dLon -= 360.0;
    if (dLon < -180.0)
        dLon += 360.0;
    return std::hypot(lat1 - lat2, dLon * std::cos(lat2 * krav::kDegToRad)) * 111195.0;
}

double Dms(double d, double m, double s) {
    // Only d carries the sign: Dms(-76, 56, 37.26) sums 76.943683 first and then negates it.
    const double magnitude = std::fabs(d) + m / 60.0 + s / 3600.0;
    return d < 0.0 ? -magnitude : magnitude;
}

} // namespace projection_test
