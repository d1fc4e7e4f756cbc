// An ordered set of layers in one coordinate system: the job the user logs into, or the background
// map beneath it. Vector layers (kind 0) and raster layers (kind 1) are kept in two lists of up to
// 60 each, in drawing order. Operations that take one index over both lists (the combined index)
// count the vector layers first, then the raster layers. The map owns every layer in its lists.
// Maps are used on the UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/map/map_layer.h"

class VectorLayer;

class Map {
public:
    static constexpr int kMaxLayers = 60;
    static constexpr int kWktLength = 2048; // with the terminator

    Map() = default;
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    virtual ~Map();

    virtual int Open(const std::wstring& path) = 0;
    virtual int Save(const std::wstring& path) = 0;
    // The path of the map's file; empty for a map without one.
    virtual std::wstring GetFileName() { return {}; }
    // Deletes every layer and empties both lists.
    virtual void CloseAll();
    virtual int GetLayerCount() { return GetVectorLayerCount() + GetRasterLayerCount(); }
    virtual int GetVectorLayerCount() { return static_cast<int>(vector_.size()); }
    virtual int GetRasterLayerCount() { return static_cast<int>(raster_.size()); }
    // Opens (or with `create` creates, of `geometryKind` and `hasZ`) a layer file chosen by its
    // extension; with `add` appends it. The new layer, owned by the map when added and by the caller
    // otherwise, or null. Files a create step made stay on disk when the layer is refused.
    virtual MapLayer* OpenLayer(const std::wstring& path, bool create, int geometryKind, int hasZ, bool add);
    // What OpenLayer takes to create a layer `title` of this map's own kind: a shapefile in
    // `folder` (ending in a separator) for a map of layer files; empty for a map that holds no
    // further layer of its own.
    virtual std::wstring NewLayerLocation(const std::wstring& folder, const std::wstring& title) {
        return folder + title + L".shp";
    }
    // Takes the layer at a combined index out of its list without deleting it (the caller owns it
    // then); 1 when it left, 0 when it stays (an index outside both lists, or a map that keeps it).
    virtual int RemoveLayer(int index);
    // The combined index of the layer, or -1.
    virtual int IndexOfLayer(const MapLayer* layer);
    virtual MapLayer* GetVectorLayer(int index) { return vector_[static_cast<size_t>(index)].get(); }
    virtual MapLayer* GetRasterLayer(int index) { return raster_[static_cast<size_t>(index)].get(); }
    virtual const wchar_t* GetCoordinateSystem() { return wkt_; }
    // Copies the WKT, cut to 2047 characters; 1.
    virtual int SetCoordinateSystem(const std::wstring& wkt);
    // Copies the vector layers, empty, into `target` under the new name; 0 for a map that cannot.
    virtual int SaveAs(const std::wstring& newPath, Map& target, bool ownFolder);
    // 1 while any vector layer is still loading.
    virtual int IsBusy();

    // Sets the view transform from these values (view_transform.h), then Draw.
    virtual int DrawWithView(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX,
                             double centreY, double rotationDegrees);
    // Draws the shown raster layers, then the shown vector layers by geometry kind (areas, lines,
    // points, then mixed), each kind in list order. The milliseconds it took, or -1 as soon as a
    // vector layer's drawing was interrupted.
    virtual int Draw(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX, double centreY,
                     double rotationDegrees);
    // The shown vector layer with a feature under a screen point (view transform of the last
    // drawing), trying mixed, point, line and then area layers; `feature` gets its index. Null and
    // -1 when none is hit.
    virtual VectorLayer* HitTest(const gdi::Point& screen, int& feature);

    // The layer at a combined index, or null outside both lists.
    MapLayer* GetLayer(int index);
    // Appends the layer to its kind's list and takes ownership; the list's new count, or -1 (and
    // the caller keeps the layer) when that list is full or the kind is neither.
    int AddLayer(MapLayer* layer);

    // Reopens the vector layer at `index` in place after its files got new names: a layer of the
    // general formats by the extension, opened with its display settings, replaces (and deletes)
    // the layer that was there. Null, with the map unchanged, for another extension, a failed open
    // or an index at or above the vector count.
    static VectorLayer* CreateVectorLayerForFile(Map& map, const std::wstring& path, int index);

private:
    std::vector<std::unique_ptr<MapLayer>> vector_;
    std::vector<std::unique_ptr<MapLayer>> raster_;
    wchar_t wkt_[kWktLength] = {};
};

// The extension of a path from its last "." (the dot included), or empty.
std::wstring PathExtension(const std::wstring& path);
