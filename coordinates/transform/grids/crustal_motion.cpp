/*
 * Predicts how fast the ground moves at a point and how far earthquakes shift it between two
 * times. PredictVelocity finds the region holding the point, then ModelVelocity interpolates in a
 * loaded grid or evaluates a plate rotation, and except in region 5 carries the result from frame
 * slot 14 to slot 1. EarthquakeDisplacement is a separate path that sums fault plane solutions.
 * Both rely on tables at namespace scope, so SetModelConstants and SetFrameParameters must run
 * first: before them no region has a vertex, the reference time is 0 and frame changes add
 * nothing.
 */
#include "coordinates/transform/grids/crustal_motion.h"

#include "coordinates/transform/grids/earthquake_tables.h"
#include "coordinates/transform/grids/grid_reader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace krav {

namespace {

struct ModelConstants {
    double a = 6378137.0;
    double inverseFlattening = 298.257222101;
    // e2, ep2 and c are stored rather than computed from a and the flattening, so a change of
    // ellipsoid has to replace them together. ep2 is e2 / (1 - e2), and c is a * sqrt(1 + ep2),
    // the radius of curvature at the pole.
    double e2 = 0.006694380022903146;
    double ep2 = 0.006739496775478957;
    double c = 6399593.625864023;
    double pi = 4.0 * std::atan(1.0);
    // Arc seconds in a radian. Dividing 3600 by it gives the radians in one degree, which is how
    // the polygons are converted.
    double rhosec = 648000.0 / (4.0 * std::atan(1.0));
    double twoPi = 8.0 * std::atan(1.0);
    int referenceTime = 0;
};
ModelConstants g_model;

// Region polygons in degrees (latitude, west longitude), converted to radians once at set-up.
// The outlines of the plate regions 6, 7, 8 and 10 are not at hand: those regions hold no vertex
// and so contain no point.
constexpr int kRegions = 11;
constexpr int kMaxVertices = 40;
double g_polygonLatitudes[kRegions][kMaxVertices];
double g_polygonLongitudes[kRegions][kMaxVertices];
int g_vertexCounts[kRegions];
// Guards the in-place scaling of the polygons: a second pass would multiply values that are
// already radians.
bool g_polygonsConverted = false;

// Stores a four-vertex ring for a region numbered from 1. The corners run around the outline, and
// the closing edge back to the first is implied by PointInPolygon. Swapping the two longitudes
// only reverses the direction of the ring, which does not affect the test.
void Rectangle(int region, double south, double north, double west, double east) {
    const double lat[4] = {south, south, north, north};
    const double lon[4] = {west, east, east, west};
    for (int k = 0; k < 4; ++k) {
        g_polygonLatitudes[region - 1][k] = lat[k];
        g_polygonLongitudes[region - 1][k] = lon[k];
    }
    g_vertexCounts[region - 1] = 4;
}

void FillPolygons() {
    for (int r = 0; r < kRegions; ++r)
        g_vertexCounts[r] = 0;
    Rectangle(1, 31, 36, 114, 121);
    Rectangle(2, 36, 40, 119, 125);
    Rectangle(3, 40, 49, 122, 125);
    // Region 4 encloses regions 1 to 3. FindRegion takes the first match, so the smaller regions
    // with their 0.0625 degree cells win over this one with its 0.25 degree cells; the numbering
    // is therefore significant.
    Rectangle(4, 31, 49, 100, 125);
    Rectangle(5, 55, 56, 131, 132);
    const double lat9[7] = {51, 49, 41, 43, 45, 49, 49};
    const double lon9[7] = {131, 126, 125, 127, 130, 129, 131};
    for (int k = 0; k < 7; ++k) {
        g_polygonLatitudes[8][k] = lat9[k];
        g_polygonLongitudes[8][k] = lon9[k];
    }
    g_vertexCounts[8] = 7;
    Rectangle(11, 13, 16, 214, 216);
}

// Bounds are in degrees with longitude counted east, unlike the polygons. A grid has one more node
// than cells each way and three values per node, and first is the index of its first value. Grid 1
// holds 113 * 81 * 3 = 27459 values, which is where grid 2 starts; the last grid ends at 89808 +
// 33 * 12 * 3 = 90996, the size LoadVelocityGrids demands.
struct GridDescriptor {
    double west, east, south, north;
    int cellsEast, cellsNorth, first;
};
const GridDescriptor kGrids[5] = {{239, 246, 31, 36, 112, 80, 0},
                                  {235, 241, 36, 40, 96, 64, 27459},
                                  {235, 238, 40, 49, 48, 144, 46374},
                                  {235, 260, 31, 49, 100, 72, 67689},
                                  {197, 229, 55, 66, 32, 11, 89808}};
std::vector<double> g_velocities; // empty until a velocity file is loaded

// Rotation rates about the x, y and z axes in radians per year, one row per plate. Row 0 is plate
// 1, which ModelVelocity uses for region 6.
const double kPlateRates[6][3] = {{1.52e-10, -3.338e-09, -2.51e-10},      {-1.78e-10, -3.385e-09, 1.581e-09},
                                  {-1.862e-09, 4.882e-09, -1.0598e-08},   {5.2e-09, 8.61e-09, -5.82e-09},
                                  {-1.0425e-08, -2.1605e-08, 1.0925e-08}, {-9.9e-11, 5.11e-10, -1.684e-09}};

// Yearly rates of a frame: shifts in metres, rotations in radians and a unitless scale. Slots are
// used by number from 1 to 14, so element 0 stays idle, and a slot left at zero acts as a frame
// with no motion of its own.
struct FrameRates {
    double dtx = 0, dty = 0, dtz = 0, drx = 0, dry = 0, drz = 0, dscale = 0;
};
FrameRates g_frames[15];

} // namespace

double TruncateTowardZero(double x) {
    return x > 0.0 ? std::floor(x) : -std::floor(-x);
}

// Counts January and February as months 13 and 14 of the year before, so that the leap day falls
// at the end of the counted year. For 2006-01-01, y = 2005 and m = 13 give A = 20, B = -13, C =
// 732326 and D = 428, so the day is 53736 and the result 77379840 minutes. B holds the Gregorian
// century correction, so the date must be in that calendar.
int DateToModelMinutes(int year, int month, int day, int hour, int minute) {
    int y = year, m = month;
    if (m < 3) {
        y -= 1;
        m += 12;
    }
    const int A = static_cast<int>(0.01 * y);
    const int B = 2 - A + static_cast<int>(TruncateTowardZero(A * 0.25));
    const int C = static_cast<int>(365.25 * y);
    const int D = static_cast<int>(30.6001 * (m + 1));
    const int mjd = B + C + D + day - 679006;
    return (mjd * 24 + hour) * 60 + minute;
}

void SetModelConstants() {
    // Resets the constants on every call, while the polygons are filled and scaled on the first
    // call alone.
    g_model = ModelConstants();
    g_model.referenceTime = DateToModelMinutes(2006, 1, 1, 0, 0);
    if (g_polygonsConverted)
        return;
    FillPolygons();
    for (int r = 0; r < kRegions; ++r)
        for (int k = 0; k < g_vertexCounts[r]; ++k) {
            g_polygonLatitudes[r][k] *= 3600.0 / g_model.rhosec;
            g_polygonLongitudes[r][k] *= 3600.0 / g_model.rhosec;
        }
    g_polygonsConverted = true;
}

void SetFrameParameters() {
    for (FrameRates& f : g_frames)
        f = FrameRates();
    g_frames[1].drx = 2.58e-10;
    g_frames[1].dry = -3.599e-09;
    g_frames[1].drz = -1.53e-10;
    g_frames[14].dtx = -0.00049;
    g_frames[14].dty = 0.0006;
    g_frames[14].dtz = 0.00134;
    // These rotations are written in arc seconds per year and divided down to radians, while those
    // of slot 1 are already in radians.
    g_frames[14].drx = -1.347e-05 / g_model.rhosec;
    g_frames[14].dry = 1.514e-05 / g_model.rhosec;
    g_frames[14].drz = 1.973e-05 / g_model.rhosec;
    g_frames[14].dscale = 1.0201e-10;
}

int ModelReferenceTime() {
    return g_model.referenceTime;
}

void GeodeticToGeocentric(double latitude, double eastLongitude, double height, double& x, double& y, double& z) {
    const double s = std::sin(latitude);
    const double N = g_model.a / std::sqrt(1.0 - g_model.e2 * s * s);
    x = (N + height) * std::cos(latitude) * std::cos(eastLongitude);
    y = (N + height) * std::cos(latitude) * std::sin(eastLongitude);
    z = ((1.0 - g_model.e2) * N + height) * s;
}

// Iterates on t, the tangent of the latitude, until two passes agree within 1e-13. If that does
// not happen in 11 passes, the outputs are set to zero and the result is false. A point on the
// polar axis ends that way, because p is 0 and t is not finite.
bool GeocentricToGeodetic(double x, double y, double z, double& latitude, double& eastLongitude, double& height) {
    const double a = g_model.a, e2 = g_model.e2;
    const double p = std::sqrt(x * x + y * y);
    double t = z / p / (1.0 - e2);
    for (int k = 0; k < 11; ++k) {
        const double next = z / (p - a * e2 / std::sqrt(1.0 + (1.0 - e2) * t * t));
        if (std::fabs(next - t) <= 1e-13) {
            latitude = std::atan(next);
            eastLongitude = std::atan2(y, x);
            const double s = std::sin(latitude);
            const double N = a / std::sqrt(1.0 - e2 * s * s);
            // Up to about 45 degrees the height comes from p and the cosine, above that from z and
            // the sine, so the divisor never gets close to zero.
            height = std::fabs(latitude) <= 0.7854 ? p / std::cos(latitude) - N : z / s - N + e2 * N;
            return true;
        }
        t = next;
    }
    latitude = eastLongitude = height = 0.0;
    return false;
}

// rm is the radius along the meridian and rp the radius of the parallel circle, already multiplied
// by the cosine of the latitude. Multiplying a latitude or longitude difference in radians by them
// gives metres; rp shrinks to nothing at the poles, so dividing by it fails there.
void RadiiOfCurvature(double latitude, double& rm, double& rp) {
    const double cosPhi = std::cos(latitude);
    const double V = std::sqrt(1.0 + g_model.ep2 * cosPhi * cosPhi);
    rm = g_model.c / (V * V * V);
    rp = g_model.c * cosPhi / V;
}

// Pure rotation into north, east and up, so units pass through unchanged.
// LocalToGeocentricVelocity applies the transpose and undoes it.
void GeocentricToLocalVelocity(double latitude, double eastLongitude, double vx, double vy, double vz, double& vn,
                               double& ve, double& vu) {
    const double sp = std::sin(latitude), cp = std::cos(latitude);
    const double sl = std::sin(eastLongitude), cl = std::cos(eastLongitude);
    vn = -sp * (cl * vx + sl * vy) + cp * vz;
    ve = -sl * vx + cl * vy;
    vu = cp * (cl * vx + sl * vy) + sp * vz;
}

void LocalToGeocentricVelocity(double latitude, double eastLongitude, double vn, double ve, double vu, double& vx,
                               double& vy, double& vz) {
    const double sp = std::sin(latitude), cp = std::cos(latitude);
    const double sl = std::sin(eastLongitude), cl = std::cos(eastLongitude);
    vx = -sp * cl * vn - sl * ve + cp * cl * vu;
    vy = -sp * sl * vn + cl * ve + cp * sl * vu;
    vz = cp * vn + sp * vu;
}

// Counts the edges that cross the point's parallel at a greater west longitude; an odd count means
// inside. For region 1 and a point at 33, 118 in degrees, the edges cross at 114 and 121, only 121
// is greater, and the result is 1. Comparisons are exact, so a boundary hit needs equal values,
// not merely close ones.
int PointInPolygon(double latitude, double westLongitude, const double* latitudes, const double* longitudes,
                   int count) {
    if (count < 1)
        return 0;
    auto side = [latitude](double vertexLatitude) { return vertexLatitude > latitude ? 1 : -1; };
    // The walk has to begin at a vertex off the parallel, otherwise there is no known side to
    // compare the next vertices with.
    int start = -1;
    for (int k = 0; k < count; ++k)
        if (latitudes[k] != latitude) {
            start = k;
            break;
        }
    if (start < 0) {
        // Every vertex on the parallel: only the segments themselves can hold the point.
        for (int k = 0; k < count; ++k) {
            const double l1 = longitudes[k], l2 = longitudes[(k + 1) % count];
            if (std::fmin(l1, l2) <= westLongitude && westLongitude <= std::fmax(l1, l2))
                return 2;
        }
        return 0;
    }
    int current = side(latitudes[start]);
    int crossings = 0;
    bool onParallel = false;
    int cameFrom = current;
    double previousLatitude = latitudes[start], previousLongitude = longitudes[start];
    for (int step = 1; step <= count; ++step) {
        const int k = (start + step) % count;
        const double lat = latitudes[k], lon = longitudes[k];
        if (lat == latitude) {
            if (lon == westLongitude)
                return 2;
            if (onParallel) {
                if (std::fmin(previousLongitude, lon) <= westLongitude &&
                    westLongitude <= std::fmax(previousLongitude, lon))
                    return 2;
            } else {
                // Remembers the side the boundary was on before it reached the parallel. Leaving
                // on the same side is a touch and does not count; leaving on the other side is one
                // crossing, however many vertices lay on the parallel.
                cameFrom = current;
                onParallel = true;
            }
        } else if (onParallel) {
            onParallel = false;
            const int now = side(lat);
            if (now != cameFrom) {
                // The boundary crossed the parallel along it: the last vertex on it is the crossing.
                if (previousLongitude == westLongitude)
                    return 2;
                // The point was on none of the segments along the parallel, so that whole run lies
                // to one side of it and its last vertex is enough to decide.
                if (previousLongitude > westLongitude)
                    ++crossings;
            }
            current = now;
        } else if (side(lat) != current) {
            const double crossing = previousLongitude + (lon - previousLongitude) * (latitude - previousLatitude) /
                                                            (lat - previousLatitude);
            if (crossing == westLongitude)
                return 2;
            if (crossing > westLongitude)
                ++crossings;
            current = side(lat);
        }
        previousLatitude = lat;
        previousLongitude = lon;
    }
    return crossings % 2;
}

// A boundary result counts as inside, so a point on an edge shared by two regions goes to the
// lower number.
int FindRegion(double latitude, double westLongitude) {
    for (int r = 0; r < kRegions; ++r)
        if (PointInPolygon(latitude, westLongitude, g_polygonLatitudes[r], g_polygonLongitudes[r], g_vertexCounts[r]) !=
            0)
            return r + 1;
    return 0;
}

// Cross product of the rotation rate and the position in metres, giving metres per year. The
// caller must scale to millimetres before TransformVelocity. plate runs from 1 to 6 and is not
// checked.
void PlateVelocity(int plate, double x, double y, double z, double& vx, double& vy, double& vz) {
    const double* w = kPlateRates[plate - 1];
    vx = w[1] * z - w[2] * y;
    vy = w[2] * x - w[0] * z;
    vz = w[0] * y - w[1] * x;
    // These two plates also get a constant shift and a scale change of -8e-11 per year on each
    // axis.
    if (plate == 3 || plate == 6) {
        vx += 0.0002 - 8e-11 * x;
        vy -= 0.0001 + 8e-11 * y;
        vz += 0.0018 - 8e-11 * z;
    }
}

// Takes and returns millimetres per year but works in metres, to match the frame rates. It removes
// the motion of the from frame at this position, then adds that of the to frame. A slot outside 1
// to 14 leaves the velocity untouched, with no sign to the caller.
void TransformVelocity(double x, double y, double z, double& vx, double& vy, double& vz, int from, int to) {
    if (from < 1 || from > 14 || to < 1 || to > 14)
        return;
    vx *= 0.001;
    vy *= 0.001;
    vz *= 0.001;
    const FrameRates& A = g_frames[from];
    vx -= A.dtx + A.dscale * x + A.drz * y - A.dry * z;
    vy -= A.dty - A.drz * x + A.dscale * y + A.drx * z;
    vz -= A.dtz + A.dry * x - A.drx * y + A.dscale * z;
    const FrameRates& B = g_frames[to];
    vx += B.dtx + B.dscale * x + B.drz * y - B.dry * z;
    vy += B.dty - B.drz * x + B.dscale * y + B.drx * z;
    vz += B.dtz + B.dry * x - B.drx * y + B.dscale * z;
    vx *= 1000.0;
    vy *= 1000.0;
    vz *= 1000.0;
}

bool ModelVelocity(double latitude, double westLongitude, int region, double& vn, double& ve, double& vu) {
    if (region >= 1 && region <= 5) {
        if (g_velocities.empty())
            return false;
        const GridDescriptor& g = kGrids[region - 1];
        // The grids count east longitude in degrees from 0 to 360, so 118 degrees west becomes
        // 242.
        const double xlon = (g_model.twoPi - westLongitude) * 180.0 / g_model.pi;
        const double xlat = latitude * 180.0 / g_model.pi;
        const double stepX = (g.east - g.west) / g.cellsEast, stepY = (g.north - g.south) / g.cellsNorth;
        // A point on the north or east edge of the region uses the last cell.
        const int I = std::min(static_cast<int>((xlon - g.west) / stepX), g.cellsEast - 1);
        const int J = std::min(static_cast<int>((xlat - g.south) / stepY), g.cellsNorth - 1);
        // The casts truncate toward zero, so a rounding error just below the west or south edge
        // still lands in cell 0. Only a point at least a full cell outside gives a negative index.
        if (I < 0 || J < 0)
            return false;
        const double X1 = I * stepX + g.west, X2 = X1 + stepX, Y1 = J * stepY + g.south, Y2 = Y1 + stepY;
        const double area = (X2 - X1) * (Y2 - Y1);
        // Bilinear weights, which add up to 1; each corner is weighted by the area opposite to it.
        // In grid 1 at 239.1 east, 31.05 north, the cell is I = 1, J = 0 and the point lies 0.6
        // across and 0.8 up, giving w00 = 0.08, w10 = 0.12, w01 = 0.32 and w11 = 0.48.
        const double w00 = (X2 - xlon) * (Y2 - xlat) / area, w10 = (xlon - X1) * (Y2 - xlat) / area;
        const double w01 = (X2 - xlon) * (xlat - Y1) / area, w11 = (xlon - X1) * (xlat - Y1) / area;
        // Nodes run west to east within a row and rows run south to north, with north, east and up
        // stored together at each node.
        auto node = [&](int i, int j, int k) { return g_velocities[g.first + 3 * (j * (g.cellsEast + 1) + i) + k]; };
        double v[3];
        for (int k = 0; k < 3; ++k)
            v[k] =
                w00 * node(I, J, k) + w10 * node(I + 1, J, k) + w01 * node(I, J + 1, k) + w11 * node(I + 1, J + 1, k);
        vn = v[0];
        ve = v[1];
        vu = v[2];
        // The values of this grid are returned as stored, without the change from slot 14 to slot
        // 1 made below.
        if (region == 5)
            return true;
        double x, y, z, vx, vy, vz;
        // The frame change needs geocentric components, so the velocity is turned out of the local
        // axes and back again. The position is taken at height 0, and the negated west longitude
        // serves as east longitude.
        GeodeticToGeocentric(latitude, -westLongitude, 0.0, x, y, z);
        LocalToGeocentricVelocity(latitude, -westLongitude, vn, ve, vu, vx, vy, vz);
        TransformVelocity(x, y, z, vx, vy, vz, 14, 1);
        GeocentricToLocalVelocity(latitude, -westLongitude, vx, vy, vz, vn, ve, vu);
        return true;
    }
    if (region >= 6 && region <= 11) {
        double x, y, z, vx, vy, vz;
        GeodeticToGeocentric(latitude, -westLongitude, 0.0, x, y, z);
        PlateVelocity(region - 5, x, y, z, vx, vy, vz);
        vx *= 1000.0;
        vy *= 1000.0;
        vz *= 1000.0;
        TransformVelocity(x, y, z, vx, vy, vz, 14, 1);
        GeocentricToLocalVelocity(latitude, -westLongitude, vx, vy, vz, vn, ve, vu);
        return true;
    }
    return false;
}

// Zeroes the velocity first, so a point in no region or without a loaded grid yields zeros along
// with false. region is still set when the grid is missing, which lets a caller tell the two cases
// apart.
bool PredictVelocity(double latitude, double westLongitude, int& region, double& vn, double& ve, double& vu) {
    vn = ve = vu = 0.0;
    region = FindRegion(latitude, westLongitude);
    return region != 0 && ModelVelocity(latitude, westLongitude, region, vn, ve, vu);
}

// Builds the values aside and swaps them in at the very end, so a failed load keeps any grids
// loaded earlier. One infinite or NaN value rejects the whole file of 727968 bytes.
bool LoadVelocityGrids(const std::wstring& devicePath) {
    GridReader reader;
    std::vector<unsigned char> bytes(8 * static_cast<size_t>(kVelocityValueCount));
    // Only a file of exactly the grids' values is taken: anything else is not these grids.
    if (!reader.Open(devicePath) || reader.Length() != static_cast<std::int64_t>(bytes.size()) ||
        !reader.ReadAt(0, bytes.data(), bytes.size()))
        return false;
    std::vector<double> values(kVelocityValueCount);
    for (int k = 0; k < kVelocityValueCount; ++k) {
        values[k] = LittleDouble(&bytes[8 * static_cast<size_t>(k)]);
        if (!std::isfinite(values[k]))
            return false;
    }
    g_velocities = std::move(values);
    return true;
}

bool VelocityGridsLoaded() {
    return !g_velocities.empty();
}

void ForgetVelocityGrids() {
    g_velocities.clear();
}

int EarthquakeCount() {
    return kEarthquakeCount;
}

int FaultPlaneCount() {
    return kFaultPlaneCount;
}

// Evaluates the closed-form surface displacement for one corner of a rectangular fault; a corner's
// value means nothing until RectangularFaultDisplacement combines four of them. Lengths must share
// one unit, metres here, since the 0.1 cut-offs are absolute.
void OkadaCornerTerms(double xi, double eta, double q, double sinDelta, double cosDelta, double ratio, double twoPi,
                      bool vertical, double result[6]) {
    const double R = std::sqrt(xi * xi + eta * eta + q * q);
    const double X = std::sqrt(xi * xi + q * q);
    const double yt = eta * cosDelta + q * sinDelta;
    const double dt = eta * sinDelta - q * cosDelta;
    // q is a divisor here, so the angle is taken as 0 when the point is within 0.1 of the fault's
    // plane.
    const double theta = std::fabs(q) <= 0.1 ? 0.0 : std::atan(xi * eta / (q * R));
    const double lnREta = std::log(R + eta);
    double I1, I3, I4, I5;
    // The general forms divide by cosDelta, which vanishes for a vertical fault, so that case has
    // its own limit formulas. In the other branch the order matters: I3 uses I4, and I1 uses I5.
    if (vertical) {
        const double Rd = R + dt;
        I1 = -0.5 * ratio * xi * q / (Rd * Rd);
        I3 = 0.5 * ratio * (eta / Rd + yt * q / (Rd * Rd) - lnREta);
        I4 = -ratio * q / Rd;
        I5 = -ratio * xi * sinDelta / Rd;
    } else {
        I5 = std::fabs(xi) <= 0.1
                 ? 0.0
                 : ratio * 2.0 / cosDelta *
                       std::atan((eta * (X + q * cosDelta) + X * (R + X) * sinDelta) / (xi * (R + X) * cosDelta));
        I4 = ratio / cosDelta * (std::log(R + dt) - sinDelta * lnREta);
        I3 = ratio * (yt / (cosDelta * (R + dt)) - lnREta) + sinDelta / cosDelta * I4;
        I1 = ratio * (-xi / (cosDelta * (R + dt))) - sinDelta / cosDelta * I5;
    }
    const double I2 = -ratio * lnREta - I3;
    result[0] = -(xi * q / (R * (R + eta)) + theta + I1 * sinDelta) / twoPi;
    result[1] = -(yt * q / (R * (R + eta)) + q * cosDelta / (R + eta) + I2 * sinDelta) / twoPi;
    result[2] = -(dt * q / (R * (R + eta)) + q * sinDelta / (R + eta) + I4 * sinDelta) / twoPi;
    result[3] = -(q / R - I3 * sinDelta * cosDelta) / twoPi;
    result[4] = -(yt * q / (R * (R + xi)) + cosDelta * theta - I1 * sinDelta * cosDelta) / twoPi;
    result[5] = -(dt * q / (R * (R + xi)) + sinDelta * theta - I5 * sinDelta * cosDelta) / twoPi;
}

// x1 is measured along strike from the middle of the fault, which reaches halfLength either way,
// and x2 across it. The dip is negated for the corner formulas, and a dip within 0.01 radian of a
// right angle is treated as exactly vertical.
void RectangularFaultDisplacement(double x1, double x2, double halfLength, double depth, double width, double dip,
                                  double result[6]) {
    constexpr double kHalfPi = 1.5707965;
    const bool vertical = std::fabs(kHalfPi - dip) < 0.01;
    const double delta = vertical ? -kHalfPi : -dip;
    const double sd = std::sin(delta), cd = std::cos(delta);
    const double p = depth * sd + x2 * cd;
    const double q = x2 * sd - depth * cd;
    double a[6], b[6], c[6], d[6];
    OkadaCornerTerms(x1 + halfLength, p, q, sd, cd, 0.5, 6.283186, vertical, a);
    OkadaCornerTerms(x1 + halfLength, p - width, q, sd, cd, 0.5, 6.283186, vertical, b);
    OkadaCornerTerms(x1 - halfLength, p, q, sd, cd, 0.5, 6.283186, vertical, c);
    OkadaCornerTerms(x1 - halfLength, p - width, q, sd, cd, 0.5, 6.283186, vertical, d);
    for (int k = 0; k < 6; ++k)
        result[k] = a[k] - b[k] - c[k] + d[k];
}

// Turns the offset from the plane's reference point into metres, rotates it to the fault's axes,
// scales the unit-slip results by the plane's slips and rotates back. plane counts from 1 and is
// not checked against the table.
Displacement FaultPlaneDisplacement(double latitude, double westLongitude, int plane) {
    const FaultPlaneRow& P = kFaultPlaneRows[plane - 1];
    double rm, rp;
    RadiiOfCurvature(P.latitude, rm, rp);
    const double dy = (latitude - P.latitude) * rm, dx = (westLongitude - P.westLongitude) * rp;
    const double s = P.strike;
    // strike is clockwise from north. At strike 0, x1 points north and x2 west; at a quarter turn
    // x1 points east and x2 north.
    const double x1 = std::cos(s) * dy - std::sin(s) * dx;
    const double x2 = std::sin(s) * dy + std::cos(s) * dx;
    double u[6];
    RectangularFaultDisplacement(x1, x2, P.halfLength, P.depth, P.width, P.dip, u);
    const double U1 = P.strikeSlip * u[0] + P.dipSlip * u[3];
    const double U2 = P.strikeSlip * u[1] + P.dipSlip * u[4];
    const double U3 = P.strikeSlip * u[2] + P.dipSlip * u[5];
    Displacement d;
    // The inverse of the rotation above gives metres north and west, and the same radii turn them
    // back into radians.
    d.latitude = (U2 * std::sin(s) + U1 * std::cos(s)) / rm;
    d.westLongitude = (U2 * std::cos(s) - U1 * std::sin(s)) / rp;
    d.height = U3;
    return d;
}

Displacement EarthquakeDisplacement(double latitude, double westLongitude, int time) {
    Displacement sum;
    for (int k = 0; k < kEarthquakeCount; ++k) {
        const EarthquakeRow& q = kEarthquakeRows[k];
        // +1 when the event falls after the reference time and has happened by the asked time, -1
        // when it falls between an earlier asked time and the reference time, 0 when both are on
        // the same side. A time equal to the event's counts as after it.
        const int sign = (g_model.referenceTime < q.time ? 1 : 0) - (time < q.time ? 1 : 0);
        if (sign == 0)
            continue;
        double rm, rp;
        RadiiOfCurvature(q.latitude, rm, rp);
        const double north = (latitude - q.latitude) * rm, west = (westLongitude - q.westLongitude) * rp;
        // An event is ignored beyond its own radius in metres, so the displacement drops to zero
        // there in a step.
        if (std::sqrt(north * north + west * west) > q.radius)
            continue;
        for (int p = q.firstPlane; p < q.firstPlane + q.planeCount; ++p) {
            const Displacement d = FaultPlaneDisplacement(latitude, westLongitude, p);
            sum.latitude += sign * d.latitude;
            sum.westLongitude += sign * d.westLongitude;
            sum.height += sign * d.height;
        }
    }
    return sum;
}

} // namespace krav
