// POLYLINE with its VERTEX entities up to SEQEND: 2D and 3D polylines, polygon meshes and polyface meshes.
#pragma once

#include "app/storage/dxf/dxf_entity.h"

class DxfPolylineEntity;

class DxfVertexEntity : public DxfEntity {
public:
    int TypeId() const override { return kDxfVertexEntityType; }
    const char* GetEntityName() const override { return "VERTEX"; }
    int Write(DxfOutput& output) override;

    // The face indices a face record carries: the leading non-zero ones, only for flags with 128 and without 64.
    int GetIndexCount() const;
    std::int16_t GetIndex(int i) const { return indices[i]; }

    std::int16_t flags = 0;
    DxfVector3 location;
    std::int16_t indices[4] = {0, 0, 0, 0};
    DxfPolylineEntity* owner = nullptr;

protected:
    double* DoubleField(int groupCode) override { return DxfPointField(groupCode, 10, location); }
    std::int16_t* Int16Field(int groupCode) override;
};

class DxfPolylineEntity : public DxfExtrudedEntity {
public:
    enum Flag { kClosed = 1, k3DPolyline = 8, kPolygonMesh = 16, kClosedN = 32, kPolyfaceMesh = 64 };

    DxfPolylineEntity() = default;
    ~DxfPolylineEntity() override;

    int TypeId() const override { return kDxfPolylineEntityType; }
    const char* GetEntityName() const override { return "POLYLINE"; }
    int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool) override;
    int Read(DxfInput& input) override;
    int Write(DxfOutput& output) override;
    // Sets the layer of the polyline and of all its vertices.
    void SetLayer(DxfLayerDef* layer) override;
    DxfGeometryKind ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                    DxfVector3& extrusion, double& thickness) override;

    // Replaces the coordinate vertices (new objects: the old ones are deleted when no pool is used).
    void SetCoordVertices(DxfVertexEntity** vertices, int count, DxfMemoryPool* pool);
    // The previous end entity is deleted when no pool is used.
    void SetSeqend(DxfEntity* entity);
    DxfEntity* GetSeqend() const { return end_; }

    int GetCoordVertexCount() const { return coordinates_.Count(); }
    DxfVertexEntity* GetCoordVertex(int index) const { return coordinates_.Get(index); }
    int GetFaceCount() const { return faces_.Count(); }
    DxfVertexEntity* GetFace(int index) const { return faces_.Get(index); }
    int GetFrameVertexCount() const { return frame_.Count(); }
    DxfVertexEntity* GetFrameVertex(int index) const { return frame_.Get(index); }

    std::int16_t flags = 0;
    std::int16_t meshM = 0, meshN = 0, smoothM = 0, smoothN = 0, surfaceType = 0;
    DxfVector3 elevation;

protected:
    double* DoubleField(int groupCode) override;
    std::int16_t* Int16Field(int groupCode) override;

private:
    void ReleaseVertices(DxfArray<DxfVertexEntity*>& list);
    DxfGeometryKind MeshGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices);

    DxfArray<DxfVertexEntity*> coordinates_;
    DxfArray<DxfVertexEntity*> faces_;
    DxfArray<DxfVertexEntity*> frame_;
    DxfEntity* end_ = nullptr;
};
