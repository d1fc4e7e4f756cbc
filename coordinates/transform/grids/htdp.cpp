/*
 * Carries a geocentric position from one epoch to another by crustal velocity and earthquake
 * displacement. Initialize must succeed first: it turns both epochs into model times, which stay 0
 * until then, and loads the shared model once per process. TransInto and TransFrom then run the
 * same routine with the two times swapped. It converts to geodetic coordinates with longitude
 * counted west, looks up the velocity there, adds the difference between two modelled positions
 * and converts back.
 */
#include "coordinates/transform/grids/htdp.h"

#include "coordinates/transform/grids/crustal_motion.h"
#include "coordinates/transform/grids/library_data_folder.h"

#include <cmath>

int CKRAVHtdp::m_htdpInitialized = 0;

namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1 January of the year to the civil date, and back.
void DayOfYearToDate(int year, int dayOfYear, int& month, int& day) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    month = 1;
    while (true) {
        // The day counts from 0. Day 59 leaves 28 after January, which is 29 February in a leap
        // year but 1 March in a common one.
        const int length = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
        if (dayOfYear < length)
            break;
        dayOfYear -= length;
        ++month;
        if (month > 12) {
            month = 1;
            ++year;
        }
    }
    day = dayOfYear + 1;
}

} // namespace

bool CKRAVHtdp::EpochToDate(double epoch, int& year, int& month, int& day, double& dayFraction) {
    // The platform's date type spans the years 100 to 9999.
    if (!std::isfinite(epoch) || epoch < 100.0 || epoch >= 10000.0)
        return false;
    year = static_cast<int>(epoch);
    // The fraction is scaled by the year's own length: 2000.5 gives 183 days of 366, which comes
    // out as 2 July 2000.
    const int days = IsLeap(year) ? 366 : 365;
    // The date type keeps whole seconds: the fraction of the day is taken to the nearest second.
    const double seconds = std::round((epoch - year) * days * 86400.0);
    int dayOfYear = static_cast<int>(seconds / 86400.0);
    dayFraction = (seconds - dayOfYear * 86400.0) / 86400.0;
    // Rounding to whole seconds can fill the last day completely, so the result becomes day 0 of
    // the next year. For 9999 that leaves the range and fails.
    if (dayOfYear >= days) {
        dayOfYear -= days;
        ++year;
        if (year >= 10000)
            return false;
    }
    DayOfYearToDate(year, dayOfYear, month, day);
    return true;
}

std::wstring CKRAVHtdp::VelocityFilePath() {
    return krav::LibraryDataFolder() + L"\\Datum\\HTDP\\velocity_grids.bin";
}

int CKRAVHtdp::Initialize() {
    int year, month, day;
    double fraction;
    // The model counts minutes from 17 November 1858 in 32 bits, which last until the year 5941.
    constexpr int kLastModelYear = 5941;
    // The time of day is dropped below, so two epochs within one calendar day get the same model
    // time and no movement between them.
    if (!EpochToDate(m_sourceEpoch, year, month, day, fraction) || year >= kLastModelYear)
        return 0;
    m_sourceTime = krav::DateToModelMinutes(year, month, day, 0, 0);
    if (!EpochToDate(m_targetEpoch, year, month, day, fraction) || year >= kLastModelYear)
        return 0;
    m_targetTime = krav::DateToModelMinutes(year, month, day, 0, 0);
    if (m_htdpInitialized == 0) {
        krav::SetModelConstants();
        krav::SetFrameParameters();
        // The velocity grids are not built in: a missing file leaves the grid regions unusable.
        krav::LoadVelocityGrids(VelocityFilePath());
        m_htdpInitialized = 1;
    }
    return 1;
}

int CKRAVHtdp::TransInto(double const& x, double const& y, double const& z, double& xOut, double& yOut, double& zOut) {
    return DoChangeEpoch(x, y, z, m_sourceTime, m_sourceEpoch, xOut, yOut, zOut, m_targetTime);
}

int CKRAVHtdp::TransFrom(double const& x, double const& y, double const& z, double& xOut, double& yOut, double& zOut) {
    return DoChangeEpoch(x, y, z, m_targetTime, m_targetEpoch, xOut, yOut, zOut, m_sourceTime);
}

int CKRAVHtdp::DoChangeEpoch(double const& x, double const& y, double const& z, int& fromTime, double&, double& xOut,
                             double& yOut, double& zOut, int& toTime) {
    // Copied first so that the early returns below leave the output equal to the input.
    xOut = x;
    yOut = y;
    zOut = z;
    double latitude, longitude, height;
    if (!krav::GeocentricToGeodetic(x, y, z, latitude, longitude, height))
        return 0;
    double west = -longitude;
    // Brings west longitude, in radians, to 0 up to a full turn: 0.1745 east becomes -0.1745, then
    // 6.1087.
    if (west < 0.0)
        west += 6.283185307179586;
    int region;
    double vn, ve, vu;
    if (!krav::PredictVelocity(latitude, west, region, vn, ve, vu))
        return 0;
    double movedLatitude, movedWest, movedHeight;
    krav::MovePosition(latitude, west, height, fromTime, toTime, vn, ve, vu, movedLatitude, movedWest, movedHeight);
    krav::GeodeticToGeocentric(movedLatitude, -movedWest, movedHeight, xOut, yOut, zOut);
    return 1;
}

namespace krav {

void PositionAtTime(double latitude, double westLongitude, double height, double vn, double ve, double vu, int time,
                    double& outLatitude, double& outWestLongitude, double& outHeight) {
    // The factor is 1/525960, and 365.25 days hold 525960 minutes, so dt is in years and negative
    // before the reference time.
    const double dt = (time - ModelReferenceTime()) * 1.901285268841737e-06;
    double rm, rp;
    RadiiOfCurvature(latitude, rm, rp);
    const double latitudeRate = vn / (rm * 1000.0), longitudeRate = ve / (rp * 1000.0);
    const Displacement quake = EarthquakeDisplacement(latitude, westLongitude, time);
    outLatitude = latitude + latitudeRate * dt + quake.latitude;
    // Eastward motion lowers a longitude counted west, hence the minus sign, while the earthquake
    // part is already given as west longitude.
    outWestLongitude = westLongitude - longitudeRate * dt + quake.westLongitude;
    outHeight = height + vu * dt * 0.001 + quake.height;
}

void MovePosition(double latitude, double westLongitude, double height, int fromTime, int toTime, double vn, double ve,
                  double vu, double& outLatitude, double& outWestLongitude, double& outHeight) {
    double lat1, west1, h1, lat2, west2, h2;
    PositionAtTime(latitude, westLongitude, height, vn, ve, vu, fromTime, lat1, west1, h1);
    PositionAtTime(latitude, westLongitude, height, vn, ve, vu, toTime, lat2, west2, h2);
    // The input is not the position at the reference time, so only the difference of the two
    // results is used. A vu of 2 over 10 years without earthquakes raises the height by 0.02, and
    // equal times change nothing.
    outLatitude = latitude + (lat2 - lat1);
    outWestLongitude = westLongitude + (west2 - west1);
    outHeight = height + (h2 - h1);
}

} // namespace krav
