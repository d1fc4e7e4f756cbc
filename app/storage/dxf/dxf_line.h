// The line of a DXF layer: one part of 3-D points in the layer's map units. It grows without limit
// (room for 4 vertices, doubled when full). Its record is little-endian: the vertex count as an
// unsigned 32-bit word, then x, y and z of each vertex as IEEE doubles, 4 + 24 n bytes in all.
#pragma once

#include "app/map/line.h"
#include "app/storage/dxf/dxf_array.h"

class DxfLine : public Line {
public:
    DxfLine() : vertices_(4) {}

    // Minimum and maximum x and y over the vertices; an empty line leaves the values as they were.
    void GetExtent(double extent[4]) override;
    int GetPointCount() override;
    int GetPoint(int index, MapPoint& point) override;
    int AddPoint(const MapPoint& point) override;
    uint8_t* Serialize(int& size) override;
    // 0, the line unchanged, when the record is shorter than 4 bytes or its count does not fit
    // the size.
    int Deserialize(const uint8_t* record, int size) override;

    // The vertex list itself, which the DXF storage fills from an entity's geometry.
    DxfArray<DxfVector3>& Vertices() { return vertices_; }
    int Capacity() const { return vertices_.Capacity(); }

private:
    DxfArray<DxfVector3> vertices_;
};
