// The vector storage of one AXF feature table. Made from a geometry_columns row, it reads the
// table's coordinate system, lists its features (key, objectid, change status) with the extent
// from their coordinate or bounding-box columns, reads the attribute fields and composes the SQL
// it will run; every later read is one query by key, every change one statement written at once
// (a delete and its change-tracking row together in one transaction). axf_status is 1 for a
// feature added here and 2 once a feature from elsewhere is changed; axf_timestamp is set to the
// device's local time on every insert and update.
//
// Names from the database (tables, columns, domains) stay as they are in memory and go into SQL
// as quoted identifiers, values as literals. Each operation holds the model's database lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/map/vector_storage.h"
#include "app/storage/axf/axf_field.h"
#include "app/storage/axf/statement.h"

namespace SqlCompact {

class Model;
class RowBinder;

struct FeatureRow {
    int32_t key = 0;
    int32_t objectid = 0;
    int32_t status = 0;
};

class Storage : public VectorStorage {
public:
    static constexpr size_t kMaxFields = 50;

    // From a row of "select * from geometry_columns" (the binder holds the row).
    Storage(RowBinder& catalogRow, Model& model);
    // A storage of the named table that reads nothing: no features, fields or statements.
    Storage(const std::wstring& table, Model& model);

    const std::wstring& GetFileName() override { return fileName_; }
    int Create(int geometryKind, int hasZ) override;
    int Open() override { return !featureTable_.empty() && !geometryTable_.empty() ? 1 : 0; }
    int Commit() override { return 1; }
    int GetGeometryType() override { return kind_; }
    void GetExtent(double extent[4]) override;
    int GetFeatureCount() override;
    int GetPoint(int feature, MapPoint& point) override;
    int SetPoint(int feature, const MapPoint& point) override;
    int GetLine(int feature, Line& line) override;
    int DeleteFeature(int feature) override;
    std::unique_ptr<Line> NewLine() override;
    int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) override;
    int AddLine(Line& line, const AttributeValue* values) override;
    int GetFieldCount() override { return static_cast<int>(fields_.size()); }
    int GetFieldType(int field) override { return fields_[static_cast<size_t>(field)].type; }
    wchar_t* GetFieldName(int field, wchar_t* buffer, int length) override;
    int AddField(int type, const wchar_t* name, int width, int decimals) override;
    int GetFieldWidth(int field) override { return fields_[static_cast<size_t>(field)].width; }
    void GetFieldRange(int field, double& minimum, double& maximum) override;
    int GetFieldDecimals(int field) override { return fields_[static_cast<size_t>(field)].decimals; }
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override;
    int WriteAttributes(int feature, const AttributeValue* values) override;
    FieldRefusal RefusedField(const AttributeValue* values) override;

    int IsFieldRequired(int field) const { return fields_[static_cast<size_t>(field)].required ? 1 : 0; }
    // The descriptions of the field's domain in query order (NULL ones skipped); 0 and an empty
    // list for a field without one.
    int GetDomainValues(int field, std::vector<std::wstring>& list);

    const std::wstring& GetFeatureTableName() const { return featureTable_; }
    const std::wstring& GetCoordinateSystem() const { return coordinateSystem_; }
    const std::vector<FeatureRow>& Features() const { return features_; }
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    // Copies side files found only under the stem of earlier versions (the database path up to
    // its first ".") to the storage's own names.
    void AdoptEarlierSideFiles();

    // The side-file name of a table in a database: the path up to the last "." of its file name,
    // "_", the table name (characters a file name cannot hold replaced by "_") and ".ext".
    static std::wstring SideFileName(const std::wstring& databasePath, const std::wstring& table);
    // The same with the stem ending at the file name's first ".", as earlier versions named them.
    static std::wstring EarlierSideFileName(const std::wstring& databasePath, const std::wstring& table);

private:
    void ScanPoints();
    void ScanLines();
    void ComposeAttributeQuery();
    void Widen(double xmin, double ymin, double xmax, double ymax);
    void RegisterRow(int64_t rowid);
    // The code of the first domain row whose description matches, with the code column's type.
    bool FindCode(const FieldInfo& field, const std::wstring& description, uint16_t& type, int32_t& number,
                  std::wstring& text);
    // Whether a number is one of the codes of the field's code table.
    bool IsCode(const FieldInfo& field, double number);
    // Whether a number goes into the column as it is: within its range, one of its codes.
    bool StorableNumber(const FieldInfo& field, double number);
    bool ReadCodedValue(const FieldInfo& field, RowBinder& row, int column, AttributeValue& slot);
    int ReadRow(RowBinder& row, AttributeValue* values);
    void FillNewRow(RowBinder& row, const AttributeValue* values);
    int InsertFeature(RowBinder& row, class Table& table, const AttributeValue* values, int64_t& rowid);
    bool ValueClause(const FieldInfo& field, const AttributeValue& value, Statement& clause);

    Model& model_;
    std::wstring featureTable_;
    std::wstring geometryTable_;
    std::wstring geometryColumn_;
    std::wstring keyColumn_ = L"axf_objectid";
    std::vector<FeatureRow> features_;
    std::vector<FieldInfo> fields_;
    std::wstring xColumn_, yColumn_, zColumn_;
    Statement getPoint_, getPoint3D_, getLine_, getAttrs_;
    int kind_ = 0;
    bool hasHeights_ = false;
    std::wstring fileName_;
    std::wstring coordinateSystem_;
    double extent_[4];
};

} // namespace SqlCompact
