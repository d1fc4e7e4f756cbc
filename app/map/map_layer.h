// The layers of a map: MapLayer is the abstract layer a map keeps in its lists; VectorLayer holds
// its features in a VectorStorage that it owns.
#pragma once

#include <string>

class VectorStorage;

class MapLayer {
public:
    MapLayer() = default;
    MapLayer(const MapLayer&) = delete;
    MapLayer& operator=(const MapLayer&) = delete;
    virtual ~MapLayer() = default;

    // The layer's file path (device path).
    virtual std::wstring GetFileName() = 0;

    bool shown = true; // a layer not shown is neither drawn nor hit
};

class VectorLayer : public MapLayer {
public:
    // The storage of the layer, owned by the layer.
    virtual VectorStorage* GetStorage() = 0;
};
