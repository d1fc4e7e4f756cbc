// The abstract storage of one vector layer, which every vector format implements. Features are
// addressed by index; operations that change the file return 1 on success and 0 on failure.
// Only the operations the position processing needs so far are declared here.
#pragma once

#include "app/map/attribute_value.h"
#include "app/map/map_point.h"
#include "app/storage/gps_data.h"

class VectorStorage {
public:
    VectorStorage() = default;
    VectorStorage(const VectorStorage&) = delete;
    VectorStorage& operator=(const VectorStorage&) = delete;
    virtual ~VectorStorage() = default;

    // Appends a point feature with its attributes (kAttributeSlots slots, or null for all empty)
    // and, where the storage keeps them, its GPS data (or null).
    virtual int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) = 0;
};
