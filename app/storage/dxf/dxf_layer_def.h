// A layer known to a drawing, and the process-wide default layer "0".
#pragma once

#include <cstdint>

struct DxfLayerDef {
    const char* name;    // the layer table's stored key
    std::int32_t number; // 1-based position in creation order; 0 for the default layer
    std::int16_t colour;
    std::int16_t flags;
};

// The layer of every entity whose layer is unset. A constant object without a destructor of its own, so it is
// valid from the first call to the end of the program, whatever order static objects die in.
DxfLayerDef* DxfDefaultLayer();
