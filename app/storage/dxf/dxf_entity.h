// What every DXF entity shares: layer, colour, the optional common groups with their marks, the common
// beginning of its output, the entity factory and the geometry interface.
#pragma once

#include "app/storage/dxf/dxf_array.h"
#include "app/storage/dxf/dxf_kept_texts.h"
#include "app/storage/dxf/dxf_layer_def.h"
#include "app/storage/dxf/dxf_record_set.h"

#include <cstdint>

class DxfModel;

// The result of DxfEntity::ExtractGeometry.
enum DxfGeometryKind { kDxfGeometryNone = 0, kDxfGeometryPolygons = 1, kDxfGeometryLines = 2, kDxfGeometryPoints = 3 };

// Which optional common groups an entity carries, plus two working marks. The values are interface: the DXF
// storage sets the handle and subclass-marker marks itself.
enum DxfEntityMark : std::uint16_t {
    kDxfMarkReading = 2,
    kDxfMarkVerticesFollow = 4,
    kDxfMarkSubclass = 32,
    kDxfMarkHandle = 64,
    kDxfMarkReactors = 128,
    kDxfMarkExtensionDictionary = 256,
    kDxfMarkPaperSpace = 512,
    kDxfMarkLinetype = 1024,
};

constexpr double kDxfFullTurn = 6.28318530715978;

class DxfEntity : public DxfRecordSet {
public:
    DxfEntity() = default;

    bool IsOfType(int type) const override { return type == kDxfEntityType || DxfRecordSet::IsOfType(type); }

    // Null sets the default layer "0".
    virtual void SetLayer(DxfLayerDef* layer) { layer_ = layer != nullptr ? layer : DxfDefaultLayer(); }
    virtual const char* GetEntityName() const = 0;
    // Points (and for meshes the vertex indices, each polygon closed by -1) with the entity's extrusion and
    // thickness; the base gives no geometry.
    virtual DxfGeometryKind ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                            DxfVector3& extrusion, double& thickness);
    virtual void ResolveReferences(DxfModel& model);

    int GetRecord(int groupCode, DxfValue& value, int index = 0) override;
    int Read(DxfInput& input) override;
    int Write(DxfOutput& output) override;
    int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool) override;
    int ShouldWriteRecord(int groupCode) override;
    int SetKeptGroup(int groupCode, const DxfValue& value, int index) override;

    // The entity for a DXF type name (case-sensitive); unknown names keep their name. Null when memory ran out.
    static DxfEntity* Create(const char* typeName, DxfMemoryPool* pool);

    DxfLayerDef* GetLayer() const { return layer_; }
    const char* GetLayerName() const { return layer_->name; }
    std::uint16_t GetMarks() const { return marks_; }
    void SetMarks(std::uint16_t marks) { marks_ = marks; }
    std::int16_t GetColour() const { return colour_; }
    // Group 0 with the type name, handle, reactor and dictionary brackets, subclass marker, paper space,
    // layer, linetype, colour and the kept subclass markers, in this order.
    int WriteHeader(DxfOutput& output);
    // Group 8 with the layer name. A name of blanks alone would read back from ASCII as no name (a string's
    // leading blanks are not read), which a job refuses: it is written as the default layer's "0".
    int WriteLayerGroup(DxfOutput& output) const;

    // The input of the entity being read on this thread, or null outside a read: it bounds counts by the file
    // size and gives the model.
    static DxfInput* ReadingInput();

protected:
    // Whether the kept subclass markers stay among the records in file order instead of following the common
    // part: right for entities whose groups are all records, where a marker opens the groups after it.
    virtual bool SubclassMarkersInPlace() const { return false; }
    // The entity's own fields by group code, or null; HandleRecord, GetRecord and SetRecord share them.
    virtual double* DoubleField(int groupCode);
    virtual std::int16_t* Int16Field(int groupCode);
    // Releases an entity this one owns, the way its pool asks.
    void ReleaseOwned(DxfEntity* entity) const { DxfRelease(entity, ownPool_); }
    DxfMemoryPool* OwnPool() const { return ownPool_; }
    void SetOwnPool(DxfMemoryPool* pool) { ownPool_ = pool; }

private:
    int WriteBracket(DxfOutput& output, const char* name, int code);
    // Handle, linetype, pointers and (unless they stay in place) subclass markers live in keptTexts_; the
    // records hold only those set through AppendRecord, which count after them.
    bool KeepsText(int groupCode) const;
    // Appends to the texts collected by this entity's read; false outside its read.
    bool CollectText(int groupCode, const DxfValue& value);
    const char* KeptText(int groupCode, int index) const;
    // Writes every kept text of the code, then every record of it.
    int WriteKeptTexts(DxfOutput& output, int code) const;

    DxfKeptTexts keptTexts_;

    DxfLayerDef* layer_ = DxfDefaultLayer();
    std::uint16_t marks_ = 0;
    std::int16_t colour_ = 256;
    std::int16_t paperSpace_ = 1;
    DxfMemoryPool* ownPool_ = nullptr;
};

// An entity with thickness (39) and extrusion direction (210, 220, 230).
class DxfExtrudedEntity : public DxfEntity {
public:
    bool IsOfType(int type) const override { return type == kDxfExtrudedEntityType || DxfEntity::IsOfType(type); }
    // 39 when the thickness is not 0; 210, 220, 230 when the direction is not exactly (0, 0, 1). Returns 1.
    int WriteExtrusion(DxfOutput& output);
    const DxfVector3& GetExtrusion() const { return extrusion_; }
    double GetThickness() const { return thickness_; }

protected:
    double* DoubleField(int groupCode) override;
    DxfVector3 extrusion_{0, 0, 1};
    double thickness_ = 0;
};

// Maps the group codes base, base + 10 and base + 20 onto the x, y and z of a point.
double* DxfPointField(int groupCode, int base, DxfVector3& point);
