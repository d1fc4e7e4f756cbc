// An in-memory storage of mixed features for the drawing tests, the drawing benchmark and the
// drawing fuzzer: each feature has its kind, its points and the first point of each part, and a
// row of attribute values. `onRead` runs at every feature read, so that a test can let time pass
// while a drawing goes on.
#pragma once

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/map/vector_layer.h"

// A line kept as one flat list of points plus the index where each part starts. The methods that
// read or change the points, parts or extent hold a Guard on the line while they do so, and a new
// one should do the same.
class PartLine : public Line {
public:
    void GetExtent(double extent[4]) override {
        Guard guard(*this);
        std::copy(extent_, extent_ + 4, extent);
    }
    int GetPointCount() override {
        Guard guard(*this);
        return static_cast<int>(points.size());
    }
    int GetPartCount() override {
        Guard guard(*this);
        // A line without part starts still counts as one part, so a loop over the parts visits it
        // once.
        return std::max<int>(1, static_cast<int>(parts.size()));
    }
    // Gives the part as a half-open range. With 5 points and parts {0, 3}, part 0 is 0 to 3 and
    // part 1 is 3 to 5; the last part ends at the point count. The part index is not checked.
    void GetPartRange(int part, int& first, int& end) override {
        Guard guard(*this);
        if (parts.empty()) {
            first = 0, end = static_cast<int>(points.size());
            return;
        }
        first = parts[static_cast<size_t>(part)];
        end = part + 1 < static_cast<int>(parts.size()) ? parts[static_cast<size_t>(part) + 1]
                                                         : static_cast<int>(points.size());
    }
    int GetPoint(int index, MapPoint& point) override {
        Guard guard(*this);
        point = points.at(static_cast<size_t>(index));
        return 1;
    }
    int AddPoint(const MapPoint& point) override {
        Guard guard(*this);
        // The first point replaces the empty extent; growing from it instead would pull 0 and -1
        // into the box.
        if (points.empty()) {
            extent_[0] = extent_[2] = point.x;
            extent_[1] = extent_[3] = point.y;
        } else {
            extent_[0] = std::min(extent_[0], point.x), extent_[1] = std::min(extent_[1], point.y);
            extent_[2] = std::max(extent_[2], point.x), extent_[3] = std::max(extent_[3], point.y);
        }
        points.push_back(point);
        return static_cast<int>(points.size()) - 1;
    }
    // No record format is kept here: the null result with size 0 says so.
    uint8_t* Serialize(int& size) override {
        size = 0;
        return nullptr;
    }
    int Deserialize(const uint8_t*, int) override { return 0; }
    // Starts a new part at the next point.
    void StartPart() {
        // The first part needs this call too, before its first point. Called only after three
        // points, it would leave parts as {3}, and those three points would belong to no part.
        Guard guard(*this);
        parts.push_back(static_cast<int>(points.size()));
    }

    std::vector<MapPoint> points;
    // Holds the start of each part, including the leading 0, or nothing for a line of a single
    // part. Feature::parts differs: it leaves the 0 out.
    std::vector<int> parts;

private:
    // Minimum above maximum marks the extent as empty until a point is added.
    double extent_[4] = {0, 0, -1, -1};
};

// Features are plain public data, so a test can fill them directly or through the Add methods.
// GetPoint and GetLine call the onRead hook first; ReadAttributes and GetFeatureKind do not. A
// feature index out of range throws from at(), except in DeleteFeature, which does not check it.
class DrawStorage : public VectorStorage {
public:
    struct Feature {
        int kind = kGeometryPoint;
        std::vector<MapPoint> points;
        std::vector<int> parts; // first point of each part after the first
        std::vector<AttributeValue> values;
    };
    struct Field {
        std::wstring name;
        int type, width, decimals;
    };

    const std::wstring& GetFileName() override { return path_; }
    int Create(int, int) override { return 1; }
    int Open() override { return 1; }
    int GetFeatureKind(int feature) override { return features.at(static_cast<size_t>(feature)).kind; }
    int GetGeometryType() override { return kind; }
    void GetExtent(double extent[4]) override {
        // The box starts inside out so that the first point sets all four sides. The negated max
        // is needed because min() of a double is the smallest positive value, not the lowest.
        double e[4] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                       -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
        for (const Feature& f : features)
            for (const MapPoint& p : f.points)
                e[0] = std::min(e[0], p.x), e[1] = std::min(e[1], p.y), e[2] = std::max(e[2], p.x),
                e[3] = std::max(e[3], p.y);
        if (features.empty())
            e[0] = e[1] = 0, e[2] = e[3] = -1;
        std::copy(e, e + 4, extent);
    }
    int GetFeatureCount() override { return static_cast<int>(features.size()); }
    int GetPoint(int feature, MapPoint& point) override {
        // The hook runs before the reference is taken, so a hook that adds or removes features
        // does not leave it dangling.
        Read();
        const Feature& f = features.at(static_cast<size_t>(feature));
        if (f.kind != kGeometryPoint || f.points.empty())
            return 0;
        point = f.points[0];
        return 1;
    }
    int SetPoint(int feature, const MapPoint& point) override {
        // Replaces the whole point list by this one point and leaves the kind as it is.
        features.at(static_cast<size_t>(feature)).points.assign(1, point);
        return 1;
    }
    int GetLine(int feature, Line& line) override {
        Read();
        const Feature& f = features.at(static_cast<size_t>(feature));
        // The cast is unchecked: the line must be a PartLine, as NewLine makes.
        auto& target = static_cast<PartLine&>(line);
        target.points.clear();
        target.parts.clear();
        // Since the points were just cleared, the first AddPoint restarts the extent and the line
        // can be reused for one feature after another.
        for (const MapPoint& p : f.points)
            target.AddPoint(p);
        if (!f.parts.empty()) {
            // Puts back the leading 0 that the feature leaves out: stored parts {3} become {0, 3}.
            target.parts.push_back(0);
            target.parts.insert(target.parts.end(), f.parts.begin(), f.parts.end());
        }
        // The line is filled for a point feature as well; only the result tells the caller that it
        // is no line.
        return f.kind == kGeometryLine || f.kind == kGeometryArea ? 1 : 0;
    }
    int DeleteFeature(int feature) override {
        features.erase(features.begin() + feature);
        return 1;
    }
    std::unique_ptr<Line> NewLine() override { return std::make_unique<PartLine>(); }
    int AddPoint(const MapPoint& point, const AttributeValue*, const GpsData*) override {
        features.push_back({kGeometryPoint, {point}, {}, {}});
        return 1;
    }
    int AddLine(Line& line, const AttributeValue*) override {
        // The new feature takes the storage's own kind. Only the points are copied, so a line of
        // several parts is stored as one, and the attribute values are not kept.
        features.push_back({kind, static_cast<PartLine&>(line).points, {}, {}});
        return 1;
    }
    int GetFieldCount() override { return static_cast<int>(fields.size()); }
    int GetFieldType(int field) override { return fields.at(static_cast<size_t>(field)).type; }
    wchar_t* GetFieldName(int field, wchar_t* buffer, int length) override {
        std::swprintf(buffer, static_cast<size_t>(length), L"%ls", fields.at(static_cast<size_t>(field)).name.c_str());
        return buffer;
    }
    int AddField(int type, const wchar_t* name, int width, int decimals) override {
        fields.push_back({name, type, width, decimals});
        return 1;
    }
    int GetFieldWidth(int field) override { return fields.at(static_cast<size_t>(field)).width; }
    // Leaves both range values as the caller set them.
    void GetFieldRange(int, double&, double&) override {}
    int GetFieldDecimals(int field) override { return fields.at(static_cast<size_t>(field)).decimals; }
    int ReadAttributes(int feature, AttributeValue* values, GpsData*) override {
        const Feature& f = features.at(static_cast<size_t>(feature));
        // Stops at the shorter of the feature's values and the field list; slots beyond that keep
        // what the caller had in them.
        for (size_t i = 0; i < f.values.size() && i < fields.size(); ++i)
            values[i] = f.values[i];
        return 1;
    }
    int WriteAttributes(int, const AttributeValue*) override { return 0; }

    void AddPointFeature(double x, double y) { features.push_back({kGeometryPoint, {{x, y, 0}}, {}, {}}); }
    void AddLineFeature(int featureKind, std::vector<MapPoint> points, std::vector<int> parts = {}) {
        features.push_back({featureKind, std::move(points), std::move(parts), {}});
    }

    // The kind reported for the whole storage and given to lines from AddLine. Single features may
    // have another kind, which is how a test mixes them.
    int kind = kGeometryPoint;
    std::vector<Field> fields;
    std::vector<Feature> features;
    std::function<void()> onRead;

private:
    void Read() {
        // Calling an empty std::function throws, so the hook is optional only because of this
        // check.
        if (onRead)
            onRead();
    }
    std::wstring path_ = L"\\My Documents\\draw.csv";
};

class DrawLayer : public VectorLayer {
public:
    std::wstring GetName() override { return L"draw"; }
    std::wstring GetFileName() override { return storage.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return {}; }
    VectorStorage* GetStorage() override { return &storage; }

    // Held by value: the pointer from GetStorage is good only as long as the layer lives.
    DrawStorage storage;
};
