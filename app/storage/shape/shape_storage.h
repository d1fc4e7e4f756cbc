// The storage of a shapefile layer: the features of one shapefile (".shp" with its ".shx"), their
// attributes in the dBASE table beside it (".dbf") and the layer's coordinate system in ".prj".
//
// Between operations both files stay open read-only, the shapefile mapped. A change closes them,
// opens them for writing, makes the change, closes them (headers written) and reopens them
// read-only through the virtual Open, so that a derived storage reopens its own files too.
// Appends are the exception, since logging makes one per fix: the first opens the files for
// writing and they stay so for the appends that follow, until another change or the end. Each
// append is in the files when it returns (stored into write maps of the files, without a system
// call): the table's row first, then the shapefile's record and headers, the index header last,
// whose length is the count every reader takes; a first open cuts off a row a killed append left
// without its record, and the next writable open what it left past the headers. A change that fails is taken back from
// every file it reached: appended bytes are cut off and headers restored, so row i of the table
// stays feature i. A deletion packs every file into a temporary beside it; they replace the
// originals together, and only when all are complete.
//
// A feature whose table row another program marked deleted ('*') reads as nothing.
//
// Every operation holds one recursive lock, reads included: a point trajectory appends on the
// position thread, and a change remaps the files a reader points into.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/map/vector_storage.h"
#include "app/storage/shape/dbf_file.h"
#include "app/storage/shape/shape_file.h"
#include "app/storage/shape/shape_line.h"

class ReplaceSet;

// The path with everything from its last '.' (in the last name) replaced by `extension`, or with
// `extension` appended when the name has no '.'.
std::wstring ReplaceExtensionOf(const std::wstring& path, const wchar_t* extension);

class ShapeStorage : public VectorStorage {
public:
    explicit ShapeStorage(const std::wstring& path);
    ~ShapeStorage() override;

    const std::wstring& GetFileName() override { return path_; }
    int Create(int geometryKind, int hasZ) override;
    int Open() override;
    int GetGeometryType() override;
    int HasZ() override;
    void GetExtent(double extent[4]) override;
    int GetFeatureCount() override;
    int GetPoint(int feature, MapPoint& point) override;
    int SetPoint(int feature, const MapPoint& point) override;
    int Reserved1() override { return 1; }
    int GetLine(int feature, Line& line) override;
    int DeleteFeature(int feature) override;
    std::unique_ptr<Line> NewLine() override;
    int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) override;
    int AddLine(Line& line, const AttributeValue* values) override;
    int GetFieldCount() override;
    int GetFieldType(int field) override;
    wchar_t* GetFieldName(int field, wchar_t* buffer, int length) override;
    int AddField(int type, const wchar_t* name, int width, int decimals) override;
    int GetFieldWidth(int field) override;
    void GetFieldRange(int field, double& minimum, double& maximum) override;
    int GetFieldDecimals(int field) override;
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override;
    int WriteAttributes(int feature, const AttributeValue* values) override;

    const std::wstring& GetTitle() const { return title_; }
    // The layer's WKT from its ".prj" file; empty when it has none.
    std::wstring GetCoordinateSystem();
    // Rewrites the WKT into the ".prj" form and writes it as the whole ".prj" file; 1 when written.
    int SetCoordinateSystem(const std::wstring& wkt);
    const std::wstring& GetTablePath() const { return table_.GetPath(); }
    const std::wstring& GetPrjPath() const { return prjPath_; }

protected:
    // The derived storage's further files, each with a part of a change: the paths a failed change
    // restores, the append of a point's side record and the deletion of its row. The shapefile and
    // the table are open for writing while they run.
    virtual void SideFiles(std::vector<std::wstring>& paths) { (void)paths; }
    virtual int AppendSideRecord(const GpsData* data) {
        (void)data;
        return 1;
    }
    virtual int DeleteSideRecords(const std::vector<int>& features, ReplaceSet& packs) {
        (void)features;
        (void)packs;
        return 1;
    }
    virtual void CloseSideFiles() {}
    // Closes every file of the storage (read-only between operations); ends a run of appends.
    void CloseAll();
    // The side tables' counts are cut to the shapefile's at a first open (see above).
    virtual int CutSideFilesTo(int count) {
        (void)count;
        return 1;
    }
    // Whether the table row of a feature was marked deleted by another program.
    bool IsForeignDeleted(int feature);
    std::wstring SiblingPath(const wchar_t* extension) const;

    std::recursive_mutex mutex_;
    CShapeFile shapeFile_;
    CDbfFile table_;

private:
    // Back to the files open read-only after a run of appends.
    void EndAppending();
    // Cuts the table's rows (and the side tables') beyond the shapefile's records; false when the
    // files could not be mended.
    bool CutToShapefile();
    // Runs an append of a feature record (point or line) through the change cycle.
    int AppendFeature(const uint8_t* record, int size, const double box[4], const AttributeValue* values,
                      const GpsData* data);
    int WriteAttributesToCurrent(const AttributeValue* values);
    void WidenHeaderBox(const double box[4]);
    // The point record of the file's type; false for a line type.
    bool BuildPointRecord(const MapPoint& point, uint8_t record[36], int& size);

    std::wstring path_;
    std::wstring title_;
    std::wstring prjPath_;
    std::wstring wkt_;
    bool settled_ = false;   // leftovers of a cut-off run dealt with
    bool appending_ = false; // both files open for writing since the last append
};
