// The abstract storage of one vector layer, which every vector format implements: one object that
// owns one file (or table) and answers a fixed set of questions about it. Features are addressed by
// zero-based index; an out-of-range feature or field index is the caller's error (callers check
// against GetFeatureCount and GetFieldCount first). Yes-or-no results are 1 or 0; every operation
// that changes the file returns 1 on success and 0 on failure. Storages show no messages.
//
// Geometry kinds: 0 none or mixed, 1 point, 2 line, 3 area. Field types: 0 text, 1 numeric,
// 2 logical, 3 date, 4 date and time, 5 time, -1 no such field. Extents are xmin, ymin, xmax, ymax.
//
// A storage is built with its path by the layer that owns it and is unusable until Create or Open
// succeeded. Indexes change only through DeleteFeature (later features move down by one) and
// AddPoint/AddLine (new features go to the end). The interface takes no lock: each concrete
// storage says which operations it serialises.
#pragma once

#include <memory>
#include <string>

#include "app/map/attribute_value.h"
#include "app/map/line.h"
#include "app/map/map_point.h"
#include "app/storage/gps_data.h"

enum GeometryKind { kGeometryNone = 0, kGeometryPoint = 1, kGeometryLine = 2, kGeometryArea = 3 };
enum FieldType {
    kFieldNone = -1,
    kFieldText = 0,
    kFieldNumeric = 1,
    kFieldLogical = 2,
    kFieldDate = 3,
    kFieldDateTime = 4,
    kFieldTime = 5
};

// Why a storage refused a feature's values: the first field whose value its column cannot take and
// the rule that value broke.
struct FieldRefusal {
    enum Rule {
        kNone,     // no field is to blame
        kRequired, // the field must hold a value
        kRange,    // a number from `minimum` to `maximum`
        kList,     // one of the field's listed values
    };
    int field = -1;
    Rule rule = kNone;
    double minimum = 0, maximum = 0;
};

class VectorStorage {
public:
    VectorStorage() = default;
    VectorStorage(const VectorStorage&) = delete;
    VectorStorage& operator=(const VectorStorage&) = delete;
    // Closes and frees the storage's files and features.
    virtual ~VectorStorage() = default;

    // The path of the storage's file (device path).
    virtual const std::wstring& GetFileName() = 0;
    // Creates a new, empty file of that kind (1, 2 or 3) at the storage's path, replacing an
    // existing one, and leaves it open; 0 for a kind the format cannot hold.
    virtual int Create(int geometryKind, int hasZ) = 0;
    // Opens the existing file and loads what the other operations need.
    virtual int Open() = 0;
    // Makes pending changes permanent.
    virtual int Commit() { return 1; }
    virtual int GetFeatureKind(int feature) {
        (void)feature;
        return GetGeometryType();
    }
    // The kind of the whole storage; 0 when features differ in kind.
    virtual int GetGeometryType() = 0;
    virtual int HasZ() { return 1; }
    virtual void GetExtent(double extent[4]) = 0;
    virtual int GetFeatureCount() = 0;
    // Copies the position of a point feature; 0 when it is no point or cannot be read.
    virtual int GetPoint(int feature, MapPoint& point) = 0;
    // Moves a point feature; 0 when not supported.
    virtual int SetPoint(int feature, const MapPoint& point) = 0;
    // No part of the program calls the reserved operations; they keep their places and results.
    virtual int Reserved1() { return 0; }
    // Replaces the content of `line` (made by this storage's NewLine) with the geometry of a line
    // or area feature; 1 when it was filled.
    virtual int GetLine(int feature, Line& line) = 0;
    // Removes the feature; the features behind it move down by one index.
    virtual int DeleteFeature(int feature) {
        (void)feature;
        return 0;
    }
    // A new, empty line of the storage's own line class; null for a storage that holds no lines.
    virtual std::unique_ptr<Line> NewLine() = 0;
    // Appends a point feature with its attributes (kAttributeSlots slots, or null for all empty)
    // and, where the storage keeps them, its GPS data (or null).
    virtual int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) = 0;
    // Appends a line or area feature of the storage's kind from a line made by NewLine.
    virtual int AddLine(Line& line, const AttributeValue* values) = 0;
    virtual int Reserved2() { return 0; }
    virtual int GetFeatureFieldCount(int feature) {
        (void)feature;
        return GetFieldCount();
    }
    virtual int GetFieldCount() = 0;
    virtual int GetFieldType(int field) = 0;
    virtual wchar_t* GetFeatureFieldName(int feature, int field, wchar_t* buffer, int length) {
        (void)feature;
        return GetFieldName(field, buffer, length);
    }
    // Copies the field name, cut to `length` characters with the terminator, and returns buffer.
    virtual wchar_t* GetFieldName(int field, wchar_t* buffer, int length) = 0;
    // Appends a field of type 0 to 3; 0 for a type the format lacks or when fields cannot be added.
    virtual int AddField(int type, const wchar_t* name, int width, int decimals) = 0;
    // Maximum width of the field's values in characters.
    virtual int GetFieldWidth(int field) = 0;
    // Writes the range a numeric field can hold; leaves both untouched when the storage sets none.
    virtual void GetFieldRange(int field, double& minimum, double& maximum) = 0;
    virtual int GetFieldDecimals(int field) = 0;
    // Fills slot k with field k of the feature by the field's type; the survey storages also fill
    // `data` when it is given, the others ignore it. Slots beyond the field count stay untouched.
    virtual int ReadAttributes(int feature, AttributeValue* values, GpsData* data) = 0;
    // Replaces all attribute values of the feature.
    virtual int WriteAttributes(int feature, const AttributeValue* values) = 0;
    virtual int Reserved3() { return 0; }
    // After AddPoint or AddLine refused `values`: the field to blame, when the storage can tell.
    virtual FieldRefusal RefusedField(const AttributeValue* values) {
        (void)values;
        return {};
    }
};
