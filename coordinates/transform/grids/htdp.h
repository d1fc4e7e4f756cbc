// The time-dependent positioning model for two epochs (decimal years): moves geocentric positions
// between the source and the target epoch with the crustal motion model's velocity and the
// displacements of the earthquakes in between. The moved position is in the input's frame.
#pragma once

#include "krav_export.h"

#include <string>

class KRAV_API CKRAVHtdp {
public:
    CKRAVHtdp(double const& sourceEpoch, double const& targetEpoch)
        : m_sourceEpoch(sourceEpoch), m_targetEpoch(targetEpoch) {}
    CKRAVHtdp(const CKRAVHtdp&) = default;
    CKRAVHtdp& operator=(const CKRAVHtdp&) = default;
    virtual ~CKRAVHtdp() {}

    // 1 when both epochs were turned into model times (and the model is set up).
    int Initialize();
    // Moves (x, y, z) from the source epoch to the target epoch; 0 (output = input) when the
    // position lies in no model region, its region's velocity grid is not at hand, or the
    // geodetic conversion does not converge.
    int TransInto(double const& x, double const& y, double const& z, double& xOut, double& yOut, double& zOut);
    int TransFrom(double const& x, double const& y, double const& z, double& xOut, double& yOut, double& zOut);

    // The calendar date of a decimal year (year, month, day and the fraction of the day); false
    // outside the calendar range of the platform's date type.
    static bool EpochToDate(double epoch, int& year, int& month, int& day, double& dayFraction);
    // The optional velocity grid file below the data folder.
    static std::wstring VelocityFilePath();

    double m_sourceEpoch;
    double m_targetEpoch;
    int m_sourceTime = 0;
    int m_targetTime = 0;

    static int m_htdpInitialized;

protected:
    int DoChangeEpoch(double const& x, double const& y, double const& z, int& fromTime, double& fromEpoch, double& xOut,
                      double& yOut, double& zOut, int& toTime);
};

namespace krav {
struct Displacement;
// The position at a model time, the given one being the position at the reference time.
KRAV_API void PositionAtTime(double latitude, double westLongitude, double height, double vn, double ve, double vu,
                             int time, double& outLatitude, double& outWestLongitude, double& outHeight);
KRAV_API void MovePosition(double latitude, double westLongitude, double height, int fromTime, int toTime, double vn,
                           double ve, double vu, double& outLatitude, double& outWestLongitude, double& outHeight);
} // namespace krav
