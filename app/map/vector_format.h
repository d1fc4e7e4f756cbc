// The vector formats a generic map opens by extension (compared without regard to case), each with
// the layer it makes and how a new file of it is created with the map's coordinate system.
#pragma once

#include <memory>
#include <string>

class VectorLayer;

struct VectorFormat {
    const wchar_t* extension; // with its dot
    // A layer over an unopened storage of the path; null for a format this build does not hold.
    std::unique_ptr<VectorLayer> (*make)(const std::wstring& path);
    // Creates the layer's file of a geometry kind with the map's WKT; 1 or 0.
    int (*create)(VectorLayer& layer, int geometryKind, int hasZ, const wchar_t* wkt);
    // Opens the layer in place of its storage's Open (a layer that loads in the background); null
    // for the storage's Open. 1 or 0.
    int (*open)(VectorLayer& layer) = nullptr;
};

// The format of an extension, or null when it names no vector format (a raster then).
const VectorFormat* FindVectorFormat(const std::wstring& extension);
