// A shapefile layer of a map: a vector layer over the ShapeStorage of its ".shp" file, made and
// destroyed with the layer. Its name is the file's title and its coordinate system the ".prj".
#pragma once

#include "app/map/vector_layer.h"
#include "app/storage/shape/shape_storage.h"

class ShapeLayer : public VectorLayer {
public:
    explicit ShapeLayer(const std::wstring& path) : storage_(path) {}

    std::wstring GetName() override { return storage_.GetTitle(); }
    std::wstring GetFileName() override { return storage_.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return storage_.GetCoordinateSystem(); }
    VectorStorage* GetStorage() override { return &storage_; }
    ShapeStorage& Storage() { return storage_; }

private:
    ShapeStorage storage_;
};

// Lets the file classes under shapefile layers show a view that cannot be mapped in the program's
// message box; called by everything that makes such a layer.
void InstallShapeFileMessages();
