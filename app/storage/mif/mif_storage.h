// The storage of a vector layer kept in a MapInfo MIF/MID pair. Every feature's kind and
// vertices are held in memory (mif_feature_list.h: a point's in its entry, other vertices in one
// private mapping of 16,000,000 bytes: at most 1,000,000 vertices, points counted, since the last
// Open or Create, deleted ones included); attribute values are read from the .mid at each
// feature's record offset. A new feature is appended to the pair, its record and then its object handed to the
// system in one write a file before the call returns, so that a logged point outlives a crash of
// the program; deleting a feature or changing its values rewrites the whole pair into "<name>TEMP.mif/.mid",
// which then replaces it. The rewrite copies the header and every object as it is in the file, so
// styles, object types, z and columns the storage only carries as text are kept. The parts of a
// COLLECTION share its record: a deleted part leaves the collection, and a part given values of its
// own is written beside the parts before and after it, which stay collections of the old record.
// Only a pair whose objects do not match the features held is rebuilt as Points, Polylines and
// Regions of the vertices held.
//
// A created layer has no header until its first feature: its kind, WKT and fields wait in the
// side file "<name>.geomif" (kind, WKT length, the WKT's ANSI bytes, 520-byte field records),
// which the first feature turns into the header and removes.
//
// Each operation takes the storage's lock, since points are logged from the position thread
// while the view reads the layer.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/map/vector_storage.h"
#include "app/storage/mif/mif_accessor.h"
#include "app/storage/mif/mif_feature_list.h"
#include "app/storage/mif/mif_line.h"
#include "app/storage/mif/mif_object_spans.h"

class MifStorage : public VectorStorage {
public:
    static constexpr int kMaxVertices = 1000000;
    static constexpr size_t kScratchBytes = 16000000;

    // A field as the storage and its side file keep it.
    struct AttributeField {
        std::wstring name; // at most 253 characters in the side file
        int columnType = 0;
        int width = 0;
        int decimals = 0;
    };
    explicit MifStorage(const std::wstring& path);
    ~MifStorage() override;

    const std::wstring& GetFileName() override { return path_; }
    int Create(int geometryKind, int hasZ) override;
    int Open() override;
    int Commit() override { return 1; }
    int GetFeatureKind(int feature) override;
    int GetGeometryType() override { return 0; }
    int HasZ() override { return 0; } // z is not kept
    void GetExtent(double extent[4]) override;
    int GetFeatureCount() override;
    int GetPoint(int feature, MapPoint& point) override;
    int SetPoint(int, const MapPoint&) override { return 0; }
    int GetLine(int feature, Line& line) override;
    int DeleteFeature(int feature) override;
    std::unique_ptr<Line> NewLine() override { return std::make_unique<MifLine>(); }
    int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) override;
    int AddLine(Line& line, const AttributeValue* values) override;
    int GetFieldCount() override;
    int GetFieldType(int field) override;
    wchar_t* GetFieldName(int field, wchar_t* buffer, int length) override;
    int AddField(int type, const wchar_t* name, int width, int decimals) override;
    int GetFieldWidth(int field) override;
    void GetFieldRange(int field, double& minimum, double& maximum) override;
    int GetFieldDecimals(int field) override;
    // Fills the slots of the fields; 0 with those slots cleared when the record cannot be read.
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override;
    int WriteAttributes(int feature, const AttributeValue* values) override;

    std::wstring GetTitle() const { return title_; }
    std::wstring GetCoordinateSystem();
    // Stores the WKT and writes it to the side file while that holds only the kind.
    void SetCoordinateSystem(const std::wstring& wkt);
    // Replaces the extent; given for a new layer before its first feature, it becomes the
    // header's CoordSys bounds.
    void SetExtent(double xMin, double yMin, double xMax, double yMax);
    const std::wstring& GetDelimiter() const { return delimiter_; }
    int GetVertexCount() const { return vertexCount_; }
    // Whether the last Open refused the pair for holding more than kMaxVertices vertices.
    bool HadTooManyVertices() const { return tooManyVertices_; }

private:
    bool HasSideFile() const;
    bool WriteNewPair();
    // The pair open for appending, kept from the last append when it still is.
    bool OpenForAppend();
    // Cuts the .mid back to the end of the last object's record; false when that failed.
    bool DropRecordsBeyondObjects();
    void SetPairCoordSys();
    // False (reported with CPLError) for a value its column cannot hold.
    bool PutAttributeValues(const AttributeValue* values);
    // Reports a pair beyond the vertex budget.
    void RefuseVertices();
    bool PutFeatureGeometry(int feature);
    // Reads a feature's record, through `open` when given (opened on first use).
    bool ReadValues(int feature, AttributeValue* values, MifTextFile* open = nullptr);
    int Rewrite(int feature, const AttributeValue* values, bool deleting);
    // Write the pair without the deleted feature, or with the feature's new values, into the TEMP
    // pair, noting each remaining feature's record offset; false with no TEMP file left. The copy
    // carries the header and the objects as they are in the file; the rebuild writes what the
    // storage holds.
    bool CopyIntoTemp(const MifObjectSpans& spans, int feature, const AttributeValue* values, bool deleting,
                      std::vector<int64_t>& offsets);
    bool RebuildIntoTemp(int feature, const AttributeValue* values, bool deleting, std::vector<int64_t>& offsets);
    void AppendGeoFields();
    void Reset(bool keepFields);
    void FinishInterruptedRewrite();
    double* Vertex(int index) { return scratch_ + 2 * static_cast<size_t>(index); }
    static void Widen(double extent[4], double x, double y);

    std::recursive_mutex lock_;
    std::wstring path_;
    std::wstring midPath_;
    std::wstring sidePath_;
    std::wstring tempPath_;
    std::wstring tempMidPath_;
    std::wstring title_;
    std::wstring delimiter_ = L",";
    std::wstring wkt_;
    int geometryKind_ = 0;
    std::vector<AttributeField> fields_;
    MifFeatureList features_;
    std::vector<int> partSizes_;
    double* scratch_ = nullptr;
    int vertexCount_ = 0;
    bool tooManyVertices_ = false;
    double extent_[4];
    bool keepFields_ = false;
    MifAccessor accessor_;
    MifCharset charset_;  // of the pair's records
    MifTextFile records_; // the .mid, kept open for reading records
    bool sideFile_ = false;
};
