// The entities made of fixed fields only: LINE, POINT, CIRCLE, ARC, ELLIPSE, the face entities 3DFACE,
// SOLID and TRACE, and the entity whose type the library does not interpret.
#pragma once

#include "app/storage/dxf/dxf_entity.h"
#include "app/storage/dxf/dxf_string.h"

// Stores only its two end points. As in the other classes here, ExtractGeometry returns the kind
// of geometry and fills its four reference arguments, so the kind tells a caller how to read the
// points.
class DxfLineEntity : public DxfExtrudedEntity {
public:
    int TypeId() const override { return kDxfLineEntityType; }
    const char* GetEntityName() const override { return "LINE"; }
    int Write(DxfOutput& output) override;
    DxfGeometryKind ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                    DxfVector3& extrusion, double& thickness) override;
    DxfVector3 start, end;

protected:
    // Gives the address of the member behind a group code rather than its value, so one lookup can
    // serve a caller that reads the field and one that sets it.
    double* DoubleField(int groupCode) override;
};

class DxfPointEntity : public DxfExtrudedEntity {
public:
    int TypeId() const override { return kDxfPointEntityType; }
    const char* GetEntityName() const override { return "POINT"; }
    int Write(DxfOutput& output) override;
    DxfGeometryKind ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                    DxfVector3& extrusion, double& thickness) override;
    DxfVector3 location;

protected:
    double* DoubleField(int groupCode) override;
};

class DxfCircleEntity : public DxfExtrudedEntity {
public:
    int TypeId() const override { return kDxfCircleEntityType; }
    const char* GetEntityName() const override { return "CIRCLE"; }
    int Write(DxfOutput& output) override;
    DxfGeometryKind ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                    DxfVector3& extrusion, double& thickness) override;
    DxfVector3 centre;
    double radius = 0;

protected:
    double* DoubleField(int groupCode) override;
};

// Inherits centre and radius from the circle and adds just the two angles.
class DxfArcEntity : public DxfCircleEntity {
public:
    int TypeId() const override { return kDxfArcEntityType; }
    const char* GetEntityName() const override { return "ARC"; }
    int Write(DxfOutput& output) override;
    // ARC is the one class here that takes incoming groups itself before they reach the general
    // handling.
    int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool) override;
    DxfGeometryKind ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                    DxfVector3& extrusion, double& thickness) override;
    double startAngle = 0;
    // With no angle groups the arc spans the full turn from 0. The ellipse's endParameter starts
    // from the same constant, so both count angles in the same unit in memory.
    double endAngle = kDxfFullTurn;

protected:
    double* DoubleField(int groupCode) override;
};

// Has no ExtractGeometry of its own, unlike the circle and the arc, so a request for its geometry
// reaches the base class.
class DxfEllipseEntity : public DxfExtrudedEntity {
public:
    int TypeId() const override { return kDxfEllipseEntityType; }
    const char* GetEntityName() const override { return "ELLIPSE"; }
    int Write(DxfOutput& output) override;
    DxfVector3 centre;
    // In DXF this is an offset from the centre, not a point: its length is the long half-axis, and
    // ratio scales it to the short one. An axis of length 3 with ratio 0.5 gives half-axes 3 and
    // 1.5.
    DxfVector3 majorAxis{0, 0, 1};
    double ratio = 1;
    double startParameter = 0;
    double endParameter = kDxfFullTurn;

protected:
    double* DoubleField(int groupCode) override;
};

// Four corners; corner k takes the groups 10 + k, 20 + k and 30 + k.
class DxfFaceEntity : public DxfEntity {
public:
    // Answers to the common face type as well as to its own, so code can test for
    // kDxfFaceEntityType once and then use any of the three as a DxfFaceEntity.
    bool IsOfType(int type) const override { return type == kDxfFaceEntityType || DxfEntity::IsOfType(type); }
    // These defaults serve 3DFACE, which has neither thickness nor extrusion; SOLID overrides them
    // with stored values.
    virtual double Thickness() const { return 0; }
    virtual DxfVector3 Extrusion() const { return {0, 0, 1}; }
    // SOLID and TRACE store their last two corners in crossed order.
    virtual bool CrossedCorners() const { return false; }
    DxfGeometryKind ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                    DxfVector3& extrusion, double& thickness) override;
    // A triangle repeats its third corner as the fourth in DXF, so the last two corners may be
    // equal.
    DxfVector3 corners[4];

protected:
    double* DoubleField(int groupCode) override;
    int WriteCorners(DxfOutput& output);
};

class Dxf3DFaceEntity : public DxfFaceEntity {
public:
    int TypeId() const override { return kDxf3DFaceEntityType; }
    const char* GetEntityName() const override { return "3DFACE"; }
    int Write(DxfOutput& output) override;
    // A bit mask of hidden edges: 1, 2, 4 and 8 stand for the first to fourth edge, so 5 hides the
    // first and the third.
    std::int16_t invisibleEdges = 0;

protected:
    std::int16_t* Int16Field(int groupCode) override { return groupCode == 70 ? &invisibleEdges : nullptr; }
};

class DxfSolidEntity : public DxfFaceEntity {
public:
    int TypeId() const override { return kDxfSolidEntityType; }
    const char* GetEntityName() const override { return "SOLID"; }
    double Thickness() const override { return thickness_; }
    DxfVector3 Extrusion() const override { return extrusion_; }
    // For a square stored as (0,0), (1,0), (0,1), (1,1), the outline runs through corners 0, 1, 3,
    // 2; taking them as stored would draw a bow tie.
    bool CrossedCorners() const override { return true; }
    int Write(DxfOutput& output) override;

protected:
    double* DoubleField(int groupCode) override;
    // Kept here because the face classes derive from DxfEntity and not from DxfExtrudedEntity.
    double thickness_ = 0;
    DxfVector3 extrusion_{0, 0, 1};
};

// Differs from SOLID in type id and name alone; fields, corner order and writing are inherited.
class DxfTraceEntity : public DxfSolidEntity {
public:
    int TypeId() const override { return kDxfTraceEntityType; }
    const char* GetEntityName() const override { return "TRACE"; }
};

// Any other type name (HATCH, ATTRIB, SEQEND, ENDBLK ...): all its groups kept as records.
class DxfUnknownEntity : public DxfEntity {
public:
    // One id covers every uninterpreted type, so GetEntityName is what tells a HATCH from an
    // ATTRIB.
    int TypeId() const override { return kDxfUnknownEntityType; }
    // Never null, even before SetName, so callers can compare the result directly.
    const char* GetEntityName() const override { return name_.Get() != nullptr ? name_.Get() : ""; }
    bool SetName(const char* name, DxfMemoryPool* pool) { return name_.Set(name, pool); }

protected:
    // ATTRIB, MTEXT, DIMENSION and the like have several subclasses: each marker must stay before its groups.
    bool SubclassMarkersInPlace() const override { return true; }

private:
    DxfString name_;
};
