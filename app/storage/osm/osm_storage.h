// One rule's layer of a loaded OpenStreetMap file: the storage of the features a rule accepted, the
// line that shows one way, and the vector layer over them. Read-only: every edit answers 0. Each
// feature's tags are its fields, per feature (the storage has no common field list): field k of
// feature i is its k-th tag, of type text, and its values fill at most 50 attribute slots.
//
// A point storage keeps pointers into the map's node positions (which keep their addresses), so
// re-projecting the nodes moves its points too; line and area storages keep pointers to the map's
// ways. The map owns everything pointed to and outlives its layers' use.
#pragma once

#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "app/map/line.h"
#include "app/map/vector_layer.h"
#include "app/map/vector_storage.h"
#include "app/storage/large_page_resource.h"
#include "app/storage/osm/osm_element.h"

namespace Osm {

class Storage : public VectorStorage {
public:
    Storage(const std::wstring& name, int geometryType, Host* host);

    // Appends an accepted element: a node to a point storage, a way to a line or area storage;
    // its position or box widens the extent.
    void AppendFeature(ElementId id);
    // The extent again from the features (after re-projection).
    void RebuildExtent();
    ElementId GetFeatureId(int feature) const { return ids_[static_cast<std::size_t>(feature)]; }
    // The feature's tags; kind 1 for a point storage, 2 otherwise.
    const Element& FeatureTags(int feature);

    const std::wstring& GetFileName() override { return name_; }
    int Create(int, int) override { return 0; } // read-only
    int Open() override { return 1; }
    int Commit() override { return 1; }
    int GetGeometryType() override { return geometryType_; }
    int HasZ() override { return 1; }
    void GetExtent(double extent[4]) override;
    int GetFeatureCount() override { return static_cast<int>(ids_.size()); }
    int GetPoint(int feature, MapPoint& point) override;
    int SetPoint(int, const MapPoint&) override { return 0; } // read-only
    int GetLine(int feature, ::Line& line) override;
    int DeleteFeature(int) override { return 0; } // read-only
    std::unique_ptr<::Line> NewLine() override;
    int AddPoint(const MapPoint&, const AttributeValue*, const GpsData*) override { return 0; } // read-only
    int AddLine(::Line&, const AttributeValue*) override { return 0; }                          // read-only
    int GetFeatureFieldCount(int feature) override;
    int GetFieldCount() override { return 0; } // fields are per feature
    int GetFieldType(int) override { return kFieldText; }
    wchar_t* GetFeatureFieldName(int feature, int field, wchar_t* buffer, int length) override;
    wchar_t* GetFieldName(int, wchar_t* buffer, int) override { return buffer; } // no common fields
    int AddField(int, const wchar_t*, int, int) override { return 0; }           // read-only
    int GetFieldWidth(int) override { return -1; }
    void GetFieldRange(int, double&, double&) override {}
    int GetFieldDecimals(int) override { return -1; }
    // The values of the feature's first 50 tags, each cut at 250 characters; 1.
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override;
    int WriteAttributes(int, const AttributeValue*) override { return 0; } // read-only

private:
    bool IsPointStorage() const { return geometryType_ == kGeometryPoint; }

    std::wstring name_;
    double extent_[4];
    int geometryType_;
    // Grown feature by feature as a file loads: on huge pages, whose first touch costs far less
    // than that of small ones.
    std::pmr::vector<ElementId> ids_{LargePageResource::Instance()};
    std::pmr::vector<Way*> ways_{LargePageResource::Instance()};             // line and area storages, one per feature
    std::pmr::vector<const MapPoint*> nodes_{LargePageResource::Instance()}; // point storages, one per feature
    Host* host_;
};

// A line that shows one way of the map; bound to no way it has no points.
class Line : public ::Line {
public:
    void Bind(Way* way) { way_ = way; }
    Way* GetWay() const { return way_; }

    void GetExtent(double extent[4]) override;
    int GetPointCount() override;
    int GetPoint(int index, MapPoint& point) override;
    int AddPoint(const MapPoint&) override { return -1; } // ways are read-only
    uint8_t* Serialize(int& size) override {
        size = 0;
        return nullptr; // never logged, so never recovered
    }
    int SaveRecoveryLog(const std::wstring&) override { return 0; }
    int Deserialize(const uint8_t*, int) override { return 0; }
    int LoadRecoveryLog(const std::wstring&) override { return 0; }

private:
    Way* way_ = nullptr;
};

// The display layer of one rule. Its name is the rule's layer name, which also stands as its file
// name; it has no coordinate system of its own (its features are in the map's) and is never busy.
class Layer : public VectorLayer {
public:
    Layer(const std::wstring& name, int geometryType, Host* host);

    std::wstring GetName() override { return name_; }
    std::wstring GetFileName() override { return storage_->GetFileName(); }
    int GetKind() override { return kVector; }
    std::wstring GetCoordinateSystem() override { return {}; }
    int SetCoordinateSystem(const std::wstring&) override { return 0; }
    VectorStorage* GetStorage() override { return storage_.get(); }
    Storage& OsmStorage() { return *storage_; }
    int IsBusy() override { return 0; }

private:
    std::unique_ptr<Storage> storage_;
    std::wstring name_;
};

} // namespace Osm
