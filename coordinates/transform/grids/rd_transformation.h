// The Dutch RD conversion between ETRS89 (taken as WGS 84) and the national RD grid: a similarity
// to Bessel 1841 geocentric coordinates, Bessel geographic coordinates, the oblique stereographic
// double projection through the Gauss sphere (origin x 155000, y 463000), and the X2c/Y2c
// correction grids between pseudo-RD and RD.
#pragma once

#include "coordinates/transform/grids/grid_file.h"
#include "krav_export.h"

#include <string>

// A correction grid "X2c.grd" / "Y2c.grd": 343 rows of 310 float nodes after 56 header bytes.
class KRAV_API RDCorrectionGridFile : public CKRAVGridFile {
public:
    enum { kRows = 343, kColumns = 310, kDataOffset = 56 };
    RDCorrectionGridFile() : CKRAVGridFile(4, 7) {}
    // 1 when the file exists and holds all the nodes; a shorter file is refused.
    int Open(const std::wstring& path);
    // The node value in metres; false when it cannot be read.
    bool Value(int row, int column, double& value);

private:
    // The shape is fixed: the general opening is not offered.
    using CKRAVGridFile::Open;
};

class KRAV_API RDTransformation {
public:
    // The similarity between ETRS89 and Bessel: the linear form (RD2000) or one of the two
    // rotation-matrix sets (RD2004).
    enum ParameterSet { SET_L = 0, SET_A = 1, SET_B = 2 };

    explicit RDTransformation(ParameterSet set = SET_L) : m_set(set) {}
    RDTransformation(const RDTransformation&) = delete;
    RDTransformation& operator=(const RDTransformation&) = delete;
    virtual ~RDTransformation();

    // 1 when both grids exist and open.
    int Open(const std::wstring& xGrid, const std::wstring& yGrid);
    int IsOpen() const { return m_open; }
    ParameterSet GetParameterSet() const { return m_set; }
    void SetParameterSet(ParameterSet set) { m_set = set; }

    // ETRS89 geocentric to Bessel geocentric and back (metres); 1.
    virtual int ToBessel(double x, double y, double z, double& ox, double& oy, double& oz);
    virtual int FromBessel(double x, double y, double z, double& ox, double& oy, double& oz);
    int WGS84ToBesselGeocentric(double x, double y, double z, double& ox, double& oy, double& oz) {
        return ToBessel(x, y, z, ox, oy, oz);
    }
    int BesselGeocentricToWGS84(double x, double y, double z, double& ox, double& oy, double& oz) {
        return FromBessel(x, y, z, ox, oy, oz);
    }

    // Degrees and metres on the ellipsoid (a, f).
    int GeocentricToBesselGeographic(double x, double y, double z, double& latitude, double& longitude, double& height,
                                     double a, double f);
    // Bessel degrees to pseudo-RD metres; 0 outside the RD area.
    int BesselGeographicToRD(double latitude, double longitude, double& x, double& y);
    // Pseudo-RD to RD: 0 when a node cannot be read or has no data.
    int ApplyCorrection(double x, double y, double& ox, double& oy);
    // RD to pseudo-RD: 0 outside the RD area or when a node cannot be read.
    int RemoveCorrection(double x, double y, double& ox, double& oy);
    // Pseudo-RD to latitude and longitude on the Gauss sphere, degrees.
    int RDToBesselGeographic(double x, double y, double& sphereLatitude, double& sphereLongitude);
    // Gauss-sphere degrees and a Bessel height to Bessel geocentric metres.
    int BesselGeographicToGeocentric(double sphereLatitude, double sphereLongitude, double height, double& x, double& y,
                                     double& z);

    // The latitude steps between the ellipsoid and the Gauss sphere, degrees.
    static double SphereLatitude(double latitude);
    static double EllipsoidLatitude(double sphereLatitude);

    RDCorrectionGridFile m_xGrid;
    RDCorrectionGridFile m_yGrid;
    int m_open = 0;

private:
    // The 4 x 4 cubic-convolution sums of both grids at (x, y); checkData refuses empty nodes.
    bool CorrectionAt(double x, double y, bool checkData, double& dx, double& dy);

    ParameterSet m_set;
};
