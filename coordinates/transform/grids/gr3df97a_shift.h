// The French GR3DF97A grid of geocentric translations between NTF and RGF93 (taken as WGS 84),
// "\Datum\GR3DF97A\gr3df97a.bin" below the data folder: a 119-byte header with the bounds in
// radians and the node counts, then rows from north to south of three 32-bit millimetre values.
#pragma once

#include "coordinates/transform/grids/grid_file.h"
#include "krav_export.h"

#include <string>

class KRAV_API CKRAVGR3D97AGridFile : public CKRAVGridFile {
public:
    enum { kHeaderSize = 119, kNodeSize = 12, kWindowSize = 5 };

    CKRAVGR3D97AGridFile() : CKRAVGridFile(kNodeSize, kWindowSize) {}
    // Opens the file and checks its header and exact length; 1 or 0.
    int Load(const std::wstring& path);

    double SouthLatitude() const { return m_phiMin; }
    double NorthLatitude() const { return m_phiMax; }
    double WestLongitude() const { return m_lambdaMin; }
    double EastLongitude() const { return m_lambdaMax; }

    // The translations (metres) at a GRS 1980 position in radians; 0 outside the grid.
    int Interpolate(double latitude, double longitude, double& tx, double& ty, double& tz);

private:
    unsigned char m_header[kHeaderSize] = {0};
    double m_phiMin = 0.0, m_phiMax = 0.0, m_lambdaMin = 0.0, m_lambdaMax = 0.0;
};

class KRAV_API GR3DF97AShift {
public:
    virtual ~GR3DF97AShift() {}
    int Open(const std::wstring& path);
    int IsOpen() const { return m_open; }
    // NTF geocentric X, Y, Z (metres) to WGS 84; 0 when the grid is not open or does not cover the point.
    int LocalToWGS84(double x, double y, double z, double& ox, double& oy, double& oz) const;
    int WGS84ToLocal(double x, double y, double z, double& ox, double& oy, double& oz) const;

    std::wstring m_path;
    int m_open = 0;

private:
    mutable CKRAVGR3D97AGridFile m_grid; // its node window changes on reads
};

namespace krav {
// Latitude, longitude (radians) and height on GRS 1980 from geocentric metres, as the grid's
// lookup computes them (a 0.5 mm stop on the iteration).
KRAV_API void Gr3df97aGeodetic(double x, double y, double z, double& latitude, double& longitude, double& height);
} // namespace krav
