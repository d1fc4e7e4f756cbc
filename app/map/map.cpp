/*
 * Keeps a map's vector and raster layers in two owning lists and translates the combined index
 * between them. OpenLayer chooses a format by extension, builds and opens the layer, loads a
 * vector layer's display settings and, if asked, passes it to AddLayer, which sorts it by kind.
 * From then on the list owns it until RemoveLayer releases it or CloseAll deletes it.
 * CreateVectorLayerForFile swaps a layer in place, so the others keep their indices.
 */
#include "app/map/map.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "app/map/raster_layer.h"
#include "app/map/vector_format.h"
#include "app/map/vector_layer.h"

std::wstring PathExtension(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot);
}

Map::~Map() {
    // Inside a destructor this virtual call runs Map's own CloseAll, whatever a derived class
    // overrides.
    CloseAll();
}

void Map::CloseAll() {
    vector_.clear();
    raster_.clear();
}

int Map::SetCoordinateSystem(const std::wstring& wkt) {
    const size_t length = std::min(wkt.size(), static_cast<size_t>(kWktLength - 1));
    std::copy_n(wkt.data(), length, wkt_);
    wkt_[length] = L'\0';
    return 1;
}

MapLayer* Map::GetLayer(int index) {
    const int vectors = GetVectorLayerCount();
    if (index >= 0 && index < vectors)
        return GetVectorLayer(index);
    // With 3 vector and 2 raster layers, index 4 is raster layer 1 and index 5 gives null.
    if (index >= vectors && index < vectors + GetRasterLayerCount())
        return GetRasterLayer(index - vectors);
    return nullptr;
}

int Map::AddLayer(MapLayer* layer) {
    if (layer == nullptr)
        return -1;
    const int kind = layer->GetKind();
    if (kind != MapLayer::kVector && kind != MapLayer::kRaster)
        return -1;
    auto& list = kind == MapLayer::kVector ? vector_ : raster_;
    if (static_cast<int>(list.size()) >= kMaxLayers)
        return -1;
    list.emplace_back(layer);
    return static_cast<int>(list.size());
}

int Map::RemoveLayer(int index) {
    const int vectors = static_cast<int>(vector_.size());
    auto& list = index < vectors ? vector_ : raster_;
    const int at = index < vectors ? index : index - vectors;
    if (index < 0 || at >= static_cast<int>(list.size()))
        return 0;
    // Without the release, erase would delete the layer that the caller is about to own.
    list[static_cast<size_t>(at)].release();
    list.erase(list.begin() + at);
    return 1;
}

int Map::IndexOfLayer(const MapLayer* layer) {
    for (int i = 0; i < GetLayerCount(); ++i)
        if (GetLayer(i) == layer)
            return i;
    return -1;
}

int Map::IsBusy() {
    for (int i = 0; i < GetVectorLayerCount(); ++i) {
        // The cast relies on each layer of kind kVector being a VectorLayer, since AddLayer sorts
        // by kind alone.
        auto* layer = static_cast<VectorLayer*>(GetVectorLayer(i));
        if (layer->IsBusy() == 1)
            return 1;
    }
    return 0;
}

int Map::SaveAs(const std::wstring& newPath, Map& target, bool ownFolder) {
    (void)newPath;
    (void)target;
    (void)ownFolder;
    return 0; // a map without a file of its own has nothing to copy under a new name
}

MapLayer* Map::OpenLayer(const std::wstring& path, bool create, int geometryKind, int hasZ, bool add) {
    const std::wstring extension = PathExtension(path);
    if (extension.empty())
        return nullptr;
    std::unique_ptr<MapLayer> layer;
    if (const VectorFormat* format = FindVectorFormat(extension)) {
        if (format->make == nullptr)
            return nullptr; // a vector format whose storage this build does not hold
        if (create && format->create == nullptr)
            return nullptr; // a format the program only reads
        std::unique_ptr<VectorLayer> vector = format->make(path);
        int opened = 0;
        if (create)
            opened = format->create(*vector, geometryKind, hasZ, GetCoordinateSystem());
        else
            opened = format->open != nullptr ? format->open(*vector) : vector->GetStorage()->Open();
        if (opened != 1)
            return nullptr;
        layer = std::move(vector);
    } else {
        // An extension that is not in the vector formats is tried as a raster.
        auto raster = std::make_unique<RasterLayer>(path);
        if (!raster->HasPluginMap())
            return nullptr;
        layer = std::move(raster);
    }
    if (layer->GetKind() == MapLayer::kVector)
        static_cast<VectorLayer*>(layer.get())->LoadDisplaySettings();
    if (add) {
        // On success the list has taken the pointer, so the release must follow or the layer would
        // be deleted twice; on -1 the unique_ptr still owns it and deletes it.
        if (AddLayer(layer.get()) == -1)
            return nullptr;
        return layer.release();
    }
    return layer.release();
}

VectorLayer* Map::CreateVectorLayerForFile(Map& map, const std::wstring& path, int index) {
    const VectorFormat* format = FindVectorFormat(PathExtension(path));
    if (format == nullptr || format->make == nullptr || index < 0 || index >= map.GetVectorLayerCount())
        return nullptr;
    std::unique_ptr<VectorLayer> layer = format->make(path);
    if ((format->open != nullptr ? format->open(*layer) : layer->GetStorage()->Open()) != 1)
        return nullptr;
    layer->LoadDisplaySettings();
    // The new layer is already open here, so a failure above leaves the map as it was. The reset
    // deletes the old layer, which makes pointers to it invalid, and the release that follows
    // leaves the list as sole owner.
    map.vector_[static_cast<size_t>(index)].reset(layer.get());
    return layer.release();
}
