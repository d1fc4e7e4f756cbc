// A plain CSV layer of a map: a vector layer over the CsvGisStorage of its file, made and
// destroyed with the layer. Its name and coordinate system are the storage's.
#pragma once

#include "app/map/vector_layer.h"
#include "app/storage/csv/csv_gis_storage.h"

class CsvLayer : public VectorLayer {
public:
    explicit CsvLayer(const std::wstring& path) : storage_(path) {}

    std::wstring GetName() override { return storage_.GetTitle(); }
    std::wstring GetFileName() override { return storage_.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return storage_.GetCoordinateSystem(); }
    VectorStorage* GetStorage() override { return &storage_; }
    CsvGisStorage& Storage() { return storage_; }

private:
    CsvGisStorage storage_;
};
