// The storage of one layer of a DXF job: the features of one DXF layer of the job's drawing.
//
// Encoding, all on the storage's DXF layer: a point is a POINT; a line or area a 3-D POLYLINE
// (70 = 8) with one VERTEX (70 = 32) per point and a SEQEND, an area repeating its first point
// (no closed flag). When the layer has fields, a feature's values are an INSERT of the block
// "<layer>_ATTR" (which defines one ATTDEF per field) at the feature's (first) point with one
// ATTRIB per field (tag = field name, value = text), written just before the feature's entity;
// values match fields by position.
//
// Every field is text of width 250; at most kAttributeSlots fields. Fields can be added only while
// no feature of the storage has values. Every change goes to the drawing through the Dxf::Model,
// which stores it at once. The extent starts inverted and never shrinks. Each operation holds the
// job's drawing lock, so the position thread may log while the user interface thread reads.
#pragma once

#include "app/map/vector_layer.h"
#include "app/map/vector_storage.h"
#include "app/storage/dxf/dxf_drawing_service.h"

#include <string>
#include <vector>

class DxfBlockEntity;
class DxfEntity;
class DxfInsertEntity;

// Whether a layer or field name can be stored in a DXF job exactly: not empty, no control character.
bool DxfIsStorableName(const std::wstring& name);

// ANSI <-> wide for the DXF job: both fail for an empty text, as the platform's conversions did.
bool DxfToAnsi(const std::wstring& wide, std::string& ansi);
bool DxfToWide(const char* ansi, std::wstring& wide);

class DxfStorage : public VectorStorage {
public:
    struct Feature {
        DxfEntity* entity;
        DxfInsertEntity* attributes; // or null
        int kind;                    // 1 point, 2 line, 3 area
    };

    DxfStorage(const std::string& ansiLayerName, Dxf::Model& model);

    const std::wstring& GetFileName() override { return fileName_; }
    int Create(int geometryKind, int hasZ) override;
    int Open() override { return 1; } // the job map reads the drawing
    int Commit() override;
    int GetFeatureKind(int feature) override;
    int GetGeometryType() override { return 0; } // points, lines and areas mix on a DXF layer
    void GetExtent(double extent[4]) override;
    int GetFeatureCount() override;
    int GetPoint(int feature, MapPoint& point) override;
    int SetPoint(int, const MapPoint&) override { return 0; } // features cannot be moved
    int GetLine(int feature, Line& line) override;
    int DeleteFeature(int feature) override;
    std::unique_ptr<Line> NewLine() override;
    int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) override;
    int AddLine(Line& line, const AttributeValue* values) override;
    int GetFieldCount() override;
    int GetFieldType(int) override { return kFieldText; }
    wchar_t* GetFieldName(int field, wchar_t* buffer, int length) override;
    int AddField(int type, const wchar_t* name, int width, int decimals) override;
    int GetFieldWidth(int) override { return kAttributeTextLength; }
    void GetFieldRange(int, double&, double&) override {}
    int GetFieldDecimals(int) override { return 0; }
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override;
    int WriteAttributes(int feature, const AttributeValue* values) override;

    // For the job map while it opens a job: 1 when the entity lies on this layer and was taken.
    int TakeEntity(DxfEntity* entity);
    // Replaces the field names (the schema's); 1.
    int SetFieldNames(const std::vector<std::wstring>& names);
    // Sets the text height of every ATTRIB of every feature; true when one changed.
    bool SetAttributeHeight(double height);

    const std::wstring& GetLayerName() const { return layerName_; }
    const std::string& GetAnsiLayerName() const { return ansiName_; }
    const std::string& GetBlockName() const { return blockName_; }
    // The feature records, for tests and the job map; valid under the drawing lock.
    const std::vector<Feature>& Features() const { return features_; }

private:
    int AddEntityFeature(DxfEntity* entity);
    int TakeAttributeInsert(DxfInsertEntity* insert);
    DxfInsertEntity* CreateAttributeInsert(const MapPoint& point, const AttributeValue* values);
    void DefineAttributes(DxfBlockEntity& block);
    // Adds a made entity with its attribute insert at `at` as a feature of `kind`; on failure frees
    // both and returns 0.
    int AddFeature(DxfEntity* entity, const MapPoint& at, const AttributeValue* values, int kind);
    void WriteAttributeValue(int field, const AttributeValue* values, DxfEntity* attribute);
    void ExtendExtent(double minX, double minY, double maxX, double maxY);
    void ResetExtent();

    std::wstring layerName_;
    std::string ansiName_;
    std::string blockName_;
    std::wstring fileName_;
    Dxf::Model& model_;
    DxfInsertEntity* pending_ = nullptr;
    std::vector<Feature> features_;
    std::vector<std::wstring> fieldNames_;
    double extent_[4];
};

// A layer of a DXF job, owning its storage.
class DxfLayer : public VectorLayer {
public:
    DxfLayer(const std::string& ansiLayerName, Dxf::Model& model) : storage_(ansiLayerName, model), model_(model) {}

    std::wstring GetName() override { return storage_.GetLayerName(); }
    std::wstring GetFileName() override { return storage_.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return model_.GetCoordinateSystem(); }
    int SetCoordinateSystem(const std::wstring&) override { return 0; } // the job's system is the layer's
    VectorStorage* GetStorage() override { return &storage_; }
    int IsBusy() override { return 0; }
    DxfStorage& Storage() { return storage_; }

private:
    DxfStorage storage_;
    Dxf::Model& model_;
};

// The layer's side-file base: the job path up to the first '.' of its file name, "_", the layer
// name with the characters a file name cannot hold made '_', and ".ext".
std::wstring DxfLayerFileName(const std::wstring& jobPath, const std::wstring& layerName);
