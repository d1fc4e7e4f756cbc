// An NTv2 grid shift for one file in the NTv2 data folder, holding the datum object of its target
// ("NTv2_Target"). The grid reader is not in the library yet: Initialize answers 0, so a datum
// that names an NTv2 grid falls back to its seven parameters and flags result 21.
#pragma once

#include "coordinates/transform/engine/latlong_proj.h"
#include "krav_export.h"

#include <string>

class KRAV_API NTv2DatumShift {
public:
    explicit NTv2DatumShift(const std::wstring& fileName);

    // Non-zero when the file opened and its headers were read (and the target ellipsoid set).
    int Initialize();
    // Longitude, latitude in radians and height; 0 when no sub-grid covers the point.
    int LocalToTrf(double longitude, double latitude, double height, double& outLongitude, double& outLatitude,
                   double& outHeight);
    int TrfToLocal(double longitude, double latitude, double height, double& outLongitude, double& outLatitude,
                   double& outHeight);

    CKRAVLatLongProj& Target() { return m_target; }

    std::wstring m_fileName;

private:
    CKRAVLatLongProj m_target;
};
