/*
 * Every call returns the same mutable object, so a change made through the pointer reaches every
 * user.
 */
#include "app/storage/dxf/dxf_layer_def.h"

DxfLayerDef* DxfDefaultLayer() {
    static DxfLayerDef layer{"0", 0, 7, 0};
    return &layer;
}
