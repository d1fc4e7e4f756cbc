// The yardstick of the layer tool's benchmark: the same two jobs as "layertool read" and
// "layertool load", done through GDAL's C API. "read FILE" reads every feature of every layer
// (its geometry's vertices and every field's value) and prints the count and the seconds;
// "write DRIVER FILE < DUMP" writes a layer dump (see layertool --help) with that OGR driver.
// Further NAME=VALUE arguments are the driver's open or layer creation options.
#include "tools/layertool/dump_text.h"

#include <gdal.h>
#include <ogr_api.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads through GDAL with a timer running, or turns dump lines from standard input into one
// driver's dataset, as the first argument to main selects. Reading adds up coordinates and text
// lengths and prints both totals, so the fetched values are really used. Writing depends on the
// order of the dump: a geometry line makes the layer, field lines extend it, and feature lines
// fill it. The exit code is 0 when the job ran, 1 when a dataset or driver could not be had, and 2
// for a wrong call.
double Sum(OGRGeometryH geometry) {
    double sum = 0;
    const int parts = OGR_G_GetGeometryCount(geometry);
    // A geometry with parts holds its vertices in them, so the call recurses: a polygon with two
    // rings has two parts, and each ring then takes the loop over points below.
    if (parts > 0) {
        for (int k = 0; k < parts; ++k)
            sum += Sum(OGR_G_GetGeometryRef(geometry, k));
        return sum;
    }
    const int points = OGR_G_GetPointCount(geometry);
    for (int k = 0; k < points; ++k)
        sum += OGR_G_GetX(geometry, k) + OGR_G_GetY(geometry, k) + OGR_G_GetZ(geometry, k);
    return sum;
}

// The clock covers opening and closing as well as the features, so a driver that does its work
// early or late is still charged for it.
int Read(const char* path, char** openOptions) {
    const auto start = std::chrono::steady_clock::now();
    GDALDatasetH source = GDALOpenEx(path, GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, openOptions, nullptr);
    if (source == nullptr)
        return 1;
    long features = 0;
    double sum = 0;
    size_t characters = 0;
    for (int l = 0; l < GDALDatasetGetLayerCount(source); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(source, l);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            // The geometry still belongs to the feature, so it is not freed here. A feature
            // without one is counted all the same.
            if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature))
                sum += Sum(geometry);
            // Asking for each value as text makes the driver decode it whatever its type.
            for (int k = 0; k < OGR_F_GetFieldCount(feature); ++k)
                characters += std::string(OGR_F_GetFieldAsString(feature, k)).size();
            OGR_F_Destroy(feature);
            ++features;
        }
    }
    GDALClose(source);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%ld features %.3f s (%g %zu)\n", features, seconds.count(), sum, characters);
    return 0;
}

int Write(const char* driverName, const char* path, char** layerOptions) {
    GDALDriverH driver = GDALGetDriverByName(driverName);
    if (driver == nullptr)
        return 1;
    // Zero width, height and bands ask for a dataset without raster data.
    GDALDatasetH target = GDALCreate(driver, path, 0, 0, 0, GDT_Unknown, nullptr);
    if (target == nullptr)
        return 1;
    OGRLayerH layer = nullptr;
    OGRwkbGeometryType type = wkbUnknown;
    std::vector<int> types;
    std::string line;
    long features = 0;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> f = SplitDumpFields(line);
        if (f.empty())
            continue;
        if (f[0] == "geometry" && f.size() >= 3) {
            const bool z = f[2] == "1";
            // Both the layer and each feature's geometry use this type, so it outlives the
            // geometry line.
            type = f[1] == "1" ? (z ? wkbPoint25D : wkbPoint) : (z ? wkbLineString25D : wkbLineString);
            layer = GDALDatasetCreateLayer(target, "layer", nullptr, type, layerOptions);
        } else if (f[0] == "field" && f.size() >= 5 && layer != nullptr) {
            const int kind = std::atoi(f[2].c_str());
            // Kind 1 with "0" decimals becomes a 64-bit integer and with "2" a real; kind 3 is a
            // date, and the remaining kinds are written as text.
            const OGRFieldType ogr = kind == 1   ? (f[4] == "0" ? OFTInteger64 : OFTReal)
                                     : kind == 3 ? OFTDate
                                                 : OFTString;
            OGRFieldDefnH field = OGR_Fld_Create(UnescapeDumpText(f[1]).c_str(), ogr);
            OGR_Fld_SetWidth(field, std::atoi(f[3].c_str()));
            OGR_Fld_SetPrecision(field, std::atoi(f[4].c_str()));
            // The last argument lets the driver adjust a definition it cannot hold exactly. The
            // layer keeps its own copy, so ours is destroyed next.
            OGR_L_CreateField(layer, field, 1);
            OGR_Fld_Destroy(field);
            types.push_back(kind);
        } else if (f[0] == "feature" && f.size() >= 4 && layer != nullptr) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            // Values start at the fifth part of the line. With three fields and a line of six
            // parts, f[4] and f[5] fill fields 0 and 1, and field 2 stays unset.
            for (size_t k = 0; k < types.size() && 4 + k < f.size(); ++k)
                OGR_F_SetFieldString(feature, static_cast<int>(k), UnescapeDumpText(f[4 + k]).c_str());
            OGRGeometryH geometry = OGR_G_CreateGeometry(type);
            for (const std::string& vertex : SplitDumpFields(f[3], ';')) {
                // A vertex such as "10 20" leaves z at 0.
                double x = 0, y = 0, z = 0;
                std::sscanf(vertex.c_str(), "%lf %lf %lf", &x, &y, &z);
                // Flattening drops the Z flag, so 2D and 3D points both match. A point has one
                // position to set, while a line grows by a vertex each time.
                if (OGR_GT_Flatten(type) == wkbPoint)
                    OGR_G_SetPoint(geometry, 0, x, y, z);
                else
                    OGR_G_AddPoint(geometry, x, y, z);
            }
            // The feature takes ownership of the geometry, so destroying the feature frees both.
            OGR_F_SetGeometryDirectly(feature, geometry);
            if (OGR_L_CreateFeature(layer, feature) == OGRERR_NONE)
                ++features;
            OGR_F_Destroy(feature);
        }
    }
    // Closing lets the driver write out what it still holds, so it must come before the process
    // ends.
    GDALClose(target);
    std::printf("%ld features\n", features);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Drivers must be registered before either job can open or create a dataset.
    GDALAllRegister();
    // The argument array ends in a null pointer, as GDAL's option lists do, so its tail is passed
    // on unchanged. With no options given, that tail is an empty list.
    const std::string command = argc > 1 ? argv[1] : "";
    // The rest of the arguments are NAME=VALUE open options (read) or layer creation options (write).
    if (command == "read" && argc >= 3)
        return Read(argv[2], argv + 3);
    if (command == "write" && argc >= 4)
        return Write(argv[2], argv[3], argv + 4);
    std::cerr << "usage: ogr_peer read FILE [OPTION=VALUE...] | ogr_peer write DRIVER FILE [OPTION=VALUE...] < DUMP\n";
    return 2;
}
