// Datums defined by an NTv2 grid shift file (a main header, then sub-grids that form a parent-child
// tree, each a block of float node records in arc seconds with longitudes positive west).
// CKRAVNTv2GridFile opens a file and links its sub-grids; CKRAVNTv2SubGridFile finds the deepest
// sub-grid of a point and interpolates bilinearly; NTv2DatumShift joins a file with the geodetic
// datum of its target ellipsoid ("NTv2_Target") for the engine's geodetic projection.
#pragma once

#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/grids/grid_reader.h"
#include "coordinates/transform/grids/grid_row_cache.h"
#include "krav_export.h"

#include <memory>
#include <string>
#include <vector>

// The 11 records of a header as read: keywords and values of 16-byte records.
struct WKS_NTv2MainHeader {
    unsigned char bytes[176];
};
struct WKS_NTv2SubGridHeader {
    unsigned char bytes[176];
};
struct WKS_NTv2_Record {
    float latitudeShift;
    float longitudeShift;
    float latitudeAccuracy;
    float longitudeAccuracy;
};

class KRAV_API CKRAVNTv2SubGridFile {
public:
    CKRAVNTv2SubGridFile() = default;
    explicit CKRAVNTv2SubGridFile(const std::wstring& path) : m_path(path) {}
    CKRAVNTv2SubGridFile(const CKRAVNTv2SubGridFile&) = delete;
    CKRAVNTv2SubGridFile& operator=(const CKRAVNTv2SubGridFile&) = delete;
    virtual ~CKRAVNTv2SubGridFile() {}

    const WKS_NTv2SubGridHeader& GetHeader() const { return m_header; }
    static int GetHeaderLength() { return 176; }
    static int GetRecordLength() { return 16; }
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_columns; }
    int GetCount() const;
    std::string GetName() const;
    std::string GetParentName() const;
    double SouthLatitude() const { return HeaderDouble(4); }
    double NorthLatitude() const { return HeaderDouble(5); }
    double EastLongitude() const { return HeaderDouble(6); }
    double WestLongitude() const { return HeaderDouble(7); }
    double LatitudeIncrement() const { return HeaderDouble(8); }
    double LongitudeIncrement() const { return HeaderDouble(9); }

    // Reads the header at the offset of the shared file and takes its nodes into memory; 1 when
    // its node count fits its extent and its nodes lie within the file and can be read.
    int ReadSubHeader(krav::GridReader* file, std::int64_t offset, const krav::GridCacheLimits& limits = {});
    // The node's shifts (the accuracies are not kept: 0).
    int GetRecord(int index, WKS_NTv2_Record& record);
    // Seconds, longitude positive west. The edges hold to within one unit of the last place of the
    // extent's largest value: a position that went through radians lands a bit off its edge.
    bool IsInGrid(double longitudeWest, double latitude) const;
    int AddChild(CKRAVNTv2SubGridFile* child);
    // The deepest sub-grid below this object that contains the point, or none.
    CKRAVNTv2SubGridFile* GetGrid(double longitudeWest, double latitude, bool tryLastFound);

    // Degrees, east and north positive. The shifts (degrees) are given back when asked for.
    int LocalToTrf(double longitude, double latitude, double& outLongitude, double& outLatitude,
                   double* longitudeShift = nullptr, double* latitudeShift = nullptr);
    // The inverse by three fixed-point steps in this sub-grid; 0 when the result does not give
    // back the input through LocalToTrf.
    int TrfToLocal(double longitude, double latitude, double& outLongitude, double& outLatitude);

protected:
    virtual int ReadHeader();
    double HeaderDouble(int record) const;

    std::wstring m_path;
    krav::GridReader* m_file = nullptr; // the file's reader, shared by its sub-grids
    WKS_NTv2SubGridHeader m_header{};
    std::int64_t m_offset = 0;
    int m_rows = 0;
    int m_columns = 0;
    // Latitude and longitude shift (seconds) of every node, row by row.
    krav::GridRowCache<float> m_nodes;
    double m_south = 0.0, m_north = 0.0, m_east = 0.0, m_west = 0.0; // extent widened by the tolerance
    CKRAVNTv2SubGridFile* m_lastFound = nullptr;
    std::vector<CKRAVNTv2SubGridFile*> m_children; // not owned
};

class KRAV_API CKRAVNTv2GridFile : public CKRAVNTv2SubGridFile {
public:
    explicit CKRAVNTv2GridFile(const std::wstring& path) : CKRAVNTv2SubGridFile(path) {}
    ~CKRAVNTv2GridFile() override;

    // 1 when the file opens and its headers, end record, sub-grid list and tree are sound.
    int Initialize();
    const WKS_NTv2MainHeader& GetMainHeader() const { return m_mainHeader; }
    int GetSubGridCount() const { return static_cast<int>(m_list.size()); }
    CKRAVNTv2SubGridFile* GetSubGrid(int index) const { return m_list[static_cast<size_t>(index)]; }
    double TargetSemiMajorAxis() const;
    double TargetSemiMinorAxis() const;
    CKRAVNTv2SubGridFile* GetGridByName(const std::string& name) const;

    int LocalToTrf(double longitude, double latitude, double& outLongitude, double& outLatitude);
    // The inverse: every step shifts through the sub-grid the forward takes at the estimate, so an
    // answer gives back the target through LocalToTrf also where sub-grids meet; 0 when no
    // estimate does.
    int TrfToLocal(double longitude, double latitude, double& outLongitude, double& outLatitude);
    // How the nodes are held; set before Initialize.
    void SetCacheLimits(const krav::GridCacheLimits& limits) { m_limits = limits; }

protected:
    int Open();
    int ReadHeader() override;
    int ReadFooter();
    int FillList();
    int FillTree();
    void ClearList();

private:
    krav::GridReader m_reader;
    krav::GridCacheLimits m_limits;
    WKS_NTv2MainHeader m_mainHeader{};
    unsigned char m_endRecord[16] = {0};
    std::vector<CKRAVNTv2SubGridFile*> m_list; // owned
};

class KRAV_API NTv2DatumShift {
public:
    // The file of that name in the NTv2 data folder; a name that is not a plain file name opens nothing.
    explicit NTv2DatumShift(const std::wstring& fileName);
    virtual ~NTv2DatumShift() {}

    // 1 when the file is sound and the target datum took its ellipsoid.
    int Initialize();
    // Longitude, latitude in radians and height (passed through); 0 when no sub-grid covers the point.
    int LocalToTrf(double longitude, double latitude, double height, double& outLongitude, double& outLatitude,
                   double& outHeight);
    int TrfToLocal(double longitude, double latitude, double height, double& outLongitude, double& outLatitude,
                   double& outHeight);

    CKRAVLatLongProj& Target() { return m_target; }
    CKRAVNTv2GridFile& GridFile() { return m_gridFile; }

    std::wstring m_fileName;

private:
    CKRAVNTv2GridFile m_gridFile;
    CKRAVLatLongProj m_target;
};
