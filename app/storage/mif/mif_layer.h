// A MIF layer of a map: a vector layer over the MifStorage of its ".mif" file, made and destroyed
// with the layer. Its name and coordinate system are the storage's. A new layer's storage is
// created with the kind asked for and then given the map's system.
#pragma once

#include <memory>

#include "app/map/vector_layer.h"
#include "app/storage/mif/mif_storage.h"

class MifLayer : public VectorLayer {
public:
    explicit MifLayer(const std::wstring& path) : storage_(path) {}

    std::wstring GetName() override { return storage_.GetTitle(); }
    std::wstring GetFileName() override { return storage_.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return storage_.GetCoordinateSystem(); }
    VectorStorage* GetStorage() override { return &storage_; }
    MifStorage& Storage() { return storage_; }

    static std::unique_ptr<VectorLayer> Make(const std::wstring& path) { return std::make_unique<MifLayer>(path); }
    static int CreateStorage(VectorLayer& layer, int geometryKind, int hasZ, const wchar_t* wkt) {
        MifStorage& storage = static_cast<MifLayer&>(layer).Storage();
        if (storage.Create(geometryKind, hasZ) != 1)
            return 0;
        storage.SetCoordinateSystem(wkt != nullptr ? wkt : L"");
        return 1;
    }

private:
    MifStorage storage_;
};
