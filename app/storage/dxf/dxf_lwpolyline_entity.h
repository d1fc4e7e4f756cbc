// LWPOLYLINE: a 2D polyline whose vertices are groups of the entity itself.
#pragma once

#include "app/storage/dxf/dxf_entity.h"

class DxfLwPolylineEntity : public DxfExtrudedEntity {
public:
    int TypeId() const override { return kDxfLwPolylineEntityType; }
    const char* GetEntityName() const override { return "LWPOLYLINE"; }
    int GetRecord(int groupCode, DxfValue& value, int index = 0) override;
    int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool) override;
    int Write(DxfOutput& output) override;
    DxfGeometryKind ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                    DxfVector3& extrusion, double& thickness) override;

    // The vertices the entity holds: a count group that disagrees with them (or comes again after
    // them) only sizes the arrays while reading.
    std::int32_t GetVertexCount() const;
    bool HasVertexArrays() const { return haveVertices_; }
    bool HasWidthArrays() const { return haveWidths_; }
    // Per vertex: x 10, y 20, start width 40, end width 41, bulge 42.
    double GetVertexValue(int slot, int index) const { return values_[slot].Get(index); }

    std::int16_t flags = 0;
    double elevation = 0;
    double constantWidth = 0;

private:
    enum Slot { kX, kY, kStartWidth, kEndWidth, kBulge, kSlots };
    static int SlotOf(int groupCode);
    void AllocateVertices();

    std::int32_t vertexCount_ = 0;
    bool haveVertices_ = false;
    bool haveWidths_ = false;
    int current_ = 0;
    unsigned filled_ = 0;
    DxfArray<double> values_[kSlots];
};
