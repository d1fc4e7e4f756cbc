// NADCON / HPGN grid shifts over pairs of latitude (".las") and longitude (".los") shift grids in
// arc seconds. The library holds one object over the seven NADCON areas (NAD 27 to NAD 83) and one
// over the 49 HPGN state grids (NAD 83 to HARN). Positions are degrees, longitudes east positive.
#pragma once

#include "coordinates/transform/grids/ct_file.h"
#include "coordinates/transform/grids/geo2d_trans_base.h"
#include "coordinates/transform/grids/grid_row_cache.h"
#include "krav_export.h"

#include <atomic>
#include <memory>
#include <vector>

struct NadconAreaName {
    const char* prefix;
    const char* displayName;
};

struct KRAV_API NadconGridArea {
    char prefix[16] = {0};
    char displayName[32] = {0};
    CTFile latitudeFile;
    CTFile longitudeFile;
    int columns = 0;
    int rows = 0;
    float north = 0, east = 0, south = 0, west = 0;
    float dlat = 0, dlon = 0;
    unsigned char present = 0;
    // The rounded values of each file's rows (row 0 the southern one), read when the pair opens.
    krav::GridRowCache<double> latitudeValues;
    krav::GridRowCache<double> longitudeValues;
    // A file that could not be reopened for a block of rows is not tried (nor reported) again.
    bool latitudeLost = false;
    bool longitudeLost = false;
};

class KRAV_API CTNadconTrans : public CTGeo2DTransBase, public CTGeo2DModel {
public:
    enum Mode { NADCON = 0, HPGN = 1 };
    // A row holds at most this many values.
    enum { kMaxColumns = 600 };

    explicit CTNadconTrans(Mode mode);
    ~CTNadconTrans() override;

    // Opens the grid pairs of the folder; the object itself when at least one area is present.
    CTGeo2DModel* update(int id, const char* dataFolder) override;
    // Takes the folder and leaves its grid pairs shut until a shift, an area search or IsOpen first
    // needs them (then opened as update opens them, with the same reports in the error log).
    void OpenWhenUsed(const char* dataFolder);
    // m_open after any opening still due.
    int IsOpen();

    // Non-zero with the shifted position, 0 when no accepted area covers the point or a value
    // cannot be read. The HPGN object chooses its area by the two names.
    int TransForward(double latitude, double longitude, double& outLatitude, double& outLongitude,
                     const char* areaFilter, const char* stateFilter);
    // The inverse; 0 also when its result does not give back the target through the forward shift.
    int TransBackward(double latitude, double longitude, double& outLatitude, double& outLongitude,
                      const char* areaFilter, const char* stateFilter);

    // One forward step with the filters and remembered area as they stand; 1 or 0.
    int iForward(double x, double y, double* rx, double* ry) override;
    int iBackward(double x, double y, double* rx, double* ry) override;
    int Forward(double x, double y, double* rx, double* ry) override { return iForward(x, y, rx, ry); }
    int Backward(double x, double y, double* rx, double* ry) override { return iBackward(x, y, rx, ry); }

    Mode GetMode() const { return m_mode; }
    int GetAreaCount() const { return m_areaCount; }
    const NadconGridArea& GetArea(int index) const { return *m_areas[index]; }
    // The area index + 1 that a point falls in, with the filters as they stand; 0 for none. The
    // areas' extents and presence are known once the grids are open.
    int FindArea(double latitude, double longitude);

    // How the grid values are held; set before update.
    void SetCacheLimits(const krav::GridCacheLimits& limits) { m_limits = limits; }

    // 1 only when at least one area has both grid files with matching headers.
    int m_open = 0;

private:
    void OpenGrids();
    void OpenIfDue();
    bool OpenArea(NadconGridArea& area);
    bool LoadValues(NadconGridArea& area, bool latitudeFile);
    void SetFilters(const char* areaFilter, const char* stateFilter);
    bool Accepts(int index) const;
    // Interpolated value of one file (arc seconds); 3000000.0 when the file cannot be read.
    double Interpolate(NadconGridArea& area, bool latitudeFile, double r, double c, int R, int C);
    int ForwardStep(double latitude, double longitude, double& outLatitude, double& outLongitude);

    Mode m_mode;
    const NadconAreaName* m_table;
    std::vector<std::unique_ptr<NadconGridArea>> m_areas;
    short m_areaCount = 0;
    char m_areaFilter[128] = {0};
    char m_stateFilter[128] = {0};
    short m_rememberedArea = -1;
    krav::GridCacheLimits m_limits;
    std::atomic<bool> m_openingDue{false};
};

// A grid value as it is used: with k = 5 - trunc(log10 |v|), v to k decimals, halves away from
// zero. That keeps six significant digits from 1 second up but five below it (the logarithm is
// truncated towards zero); values with k < 0 stay as they are.
KRAV_API double RoundGridValue(double value);
