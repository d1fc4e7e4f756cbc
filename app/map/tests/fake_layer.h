// A vector layer over an in-memory storage with fields, for the tests of layers, maps and the
// document: the storage keeps its fields and points and, when its kind is line or area, the lines
// handed to AddLine (as MemoryLines).
#pragma once

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "app/map/tests/memory_line.h"
#include "app/map/vector_layer.h"

// AddPoint and AddLine first check the accept switch and the rule, then store, so a refused
// feature leaves the lists unchanged. An added point puts one entry each into points, names,
// descriptions and pointValues, which share its index. Lines go into lists of their own and are
// not part of the feature count.
class FakeStorage : public VectorStorage {
public:
    struct Field {
        std::wstring name;
        int type, width, decimals;
    };

    explicit FakeStorage(std::wstring path) : path_(std::move(path)) {}

    const std::wstring& GetFileName() override { return path_; }
    // Only a point storage can be created; other kinds report failure. This does not depend on the
    // kind member.
    int Create(int geometryKind, int) override { return geometryKind == kGeometryPoint ? 1 : 0; }
    int Open() override { return 1; }
    int GetGeometryType() override { return kind; }
    // The extent is zero whatever points are stored.
    void GetExtent(double extent[4]) override { std::fill(extent, extent + 4, 0.0); }
    int GetFeatureCount() override { return static_cast<int>(points.size()); }
    int GetPoint(int feature, MapPoint& point) override {
        point = points.at(static_cast<size_t>(feature));
        return 1;
    }
    int SetPoint(int feature, const MapPoint& point) override {
        points.at(static_cast<size_t>(feature)) = point;
        return 1;
    }
    // Lines cannot be read back through the interface; a test looks at the lines member instead.
    int GetLine(int, Line&) override { return 0; }
    int DeleteFeature(int feature) override {
        points.erase(points.begin() + feature);
        return 1;
    }
    std::unique_ptr<Line> NewLine() override {
        // A point storage has no line to offer, so callers get null unless kind is set to another
        // value first.
        return kind == kGeometryPoint ? nullptr : std::make_unique<MemoryLine>();
    }
    int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData*) override {
        // The rule also runs when values is null, so a rule has to cope with a null pointer.
        if (!acceptPoints || RefusedField(values).rule != FieldRefusal::kNone)
            return 0;
        points.push_back(point);
        // Slots 0 and 1 are kept as text; a point added without values gets empty strings, which
        // keeps the lists in step.
        names.emplace_back(values != nullptr ? values[0].text : L"");
        descriptions.emplace_back(values != nullptr ? values[1].text : L"");
        pointValues.push_back(Copy(values));
        return 1;
    }
    int AddLine(Line& line, const AttributeValue* values) override {
        if (!acceptLines || RefusedField(values).rule != FieldRefusal::kNone)
            return 0;
        // The cast is unchecked: the line must be a MemoryLine, as NewLine makes. Its points are
        // copied, so the caller may change or drop the line afterwards.
        lines.push_back(static_cast<MemoryLine&>(line).Points());
        lineValues.push_back(Copy(values));
        return 1;
    }
    int GetFieldCount() override { return static_cast<int>(fields.size()); }
    int GetFieldType(int field) override { return fields.at(static_cast<size_t>(field)).type; }
    wchar_t* GetFieldName(int field, wchar_t* buffer, int length) override {
        std::swprintf(buffer, static_cast<size_t>(length), L"%ls", fields.at(static_cast<size_t>(field)).name.c_str());
        return buffer;
    }
    int AddField(int type, const wchar_t* name, int width, int decimals) override {
        // Types 0 to 3 are accepted; another type adds no field and returns 0.
        if (type < 0 || type > 3)
            return 0;
        fields.push_back({name, type, width, decimals});
        return 1;
    }
    int GetFieldWidth(int field) override { return fields.at(static_cast<size_t>(field)).width; }
    void GetFieldRange(int, double&, double&) override {}
    int GetFieldDecimals(int field) override { return fields.at(static_cast<size_t>(field)).decimals; }
    // Slots 0 and 1 of a point added with values; nothing for any other feature.
    int ReadAttributes(int feature, AttributeValue* values, GpsData*) override {
        // The check is against names, not points: a point put straight into the points list has no
        // entry there and reads as 0, with the caller's values untouched.
        if (feature < 0 || static_cast<size_t>(feature) >= names.size())
            return 0;
        SetAttributeText(values[0], names[static_cast<size_t>(feature)]);
        SetAttributeText(values[1], descriptions[static_cast<size_t>(feature)]);
        return 1;
    }
    int WriteAttributes(int, const AttributeValue*) override { return 0; }

    int kind = kGeometryPoint;
    // Setting either switch to false makes the matching Add method return 0, so a test can play a
    // storage that fails to write.
    bool acceptLines = true;
    bool acceptPoints = true;
    // A rule features' values must keep, as a table's constraints: a feature breaking it is refused.
    std::function<FieldRefusal(const AttributeValue*)> rule;
    // Without a rule the answer is a default FieldRefusal.
    FieldRefusal RefusedField(const AttributeValue* values) override { return rule ? rule(values) : FieldRefusal{}; }
    std::vector<std::wstring> names, descriptions; // slots 0 and 1 of each point added
    // Every slot of each point and each line added (empty slots for none).
    std::vector<std::vector<AttributeValue>> pointValues, lineValues;
    std::vector<Field> fields;
    std::vector<MapPoint> points;
    std::vector<std::vector<MapPoint>> lines;

private:
    static std::vector<AttributeValue> Copy(const AttributeValue* values) {
        // The copy has kAttributeSlots entries even for null, so a test can index a slot without
        // checking the size. Values that are not null must point to that many entries.
        std::vector<AttributeValue> copy(kAttributeSlots, AttributeValue{});
        if (values != nullptr)
            std::copy(values, values + kAttributeSlots, copy.begin());
        return copy;
    }
    std::wstring path_;
};

class FakeLayer : public VectorLayer {
public:
    explicit FakeLayer(const std::wstring& path) : storage(path) {}
    std::wstring GetName() override { return L"fake"; }
    std::wstring GetFileName() override { return storage.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return {}; }
    VectorStorage* GetStorage() override { return &storage; }
    int IsBusy() override { return busy; }

    FakeStorage storage;
    // Returned unchanged by IsBusy, so a test can make the layer look busy.
    int busy = 0;
};
