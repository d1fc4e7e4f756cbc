// NADCON / HPGN grid-shift transformer over pairs of latitude and longitude shift grids. The
// library holds one in NADCON mode (NAD 27 to NAD 83) and one in HPGN mode (NAD 83 to HARN).
//
// The grid readers are not in the library yet: update() keeps the folder and leaves the object
// not open, and every shift answers 0, so the datum shift goes on without the grid and flags
// intermediate result 21.
#pragma once

#include "coordinates/transform/grids/geo2d_trans_base.h"
#include "krav_export.h"

class KRAV_API CTNadconTrans : public CTGeo2DTransBase {
public:
    enum Mode { NADCON = 0, HPGN = 1 };

    explicit CTNadconTrans(Mode mode) : m_mode(mode) {}

    CTGeo2DModel* update(int id, const char* dataFolder) override;

    // Latitude and longitude in degrees, west negative; non-zero with the shifted position, 0 when
    // no grid covers the point. The HPGN instance chooses its area grid by the two names.
    int TransForward(double latitude, double longitude, double& outLatitude, double& outLongitude,
                     const char* datumName, const char* systemName);
    int TransBackward(double latitude, double longitude, double& outLatitude, double& outLongitude,
                      const char* datumName, const char* systemName);

    Mode GetMode() const { return m_mode; }
    // 1 only when the grids were found and opened.
    int m_open = 0;

private:
    Mode m_mode;
};
