// GDAL's read of a drawing, the peer the DXF benchmarks measure against: open, and a loop over every
// feature of every layer.
#pragma once

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <string>

inline bool ReadGdalOnce(const std::string& path) {
    GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (dataset == nullptr)
        return false;
    long features = 0;
    for (int i = 0; i < GDALDatasetGetLayerCount(dataset); ++i) {
        OGRLayerH layer = GDALDatasetGetLayer(dataset, i);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            ++features;
            OGR_F_Destroy(feature);
        }
    }
    benchmark::DoNotOptimize(features);
    GDALClose(dataset);
    return true;
}
