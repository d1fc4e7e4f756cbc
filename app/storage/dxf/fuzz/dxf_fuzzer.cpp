// Reads arbitrary bytes as a DXF drawing (ASCII or binary), writes the model, takes the geometry of every
// entity and reads what was written again: a drawing that read whole reads again as the same drawing, the
// same entities of the same kinds in the same order, in the ENTITIES section and in every block, with the
// same LWPOLYLINE vertex counts.
#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_entities_section.h"
#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_lwpolyline_entity.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fuzz_check.h"

namespace {

void Geometry(DxfEntity* entity) {
    DxfArray<DxfVector3> points;
    DxfArray<std::int32_t> indices;
    DxfVector3 extrusion;
    double thickness = 0;
    entity->ExtractGeometry(points, indices, extrusion, thickness);
    if (entity->TypeId() == kDxfBlockEntityType) {
        auto* block = static_cast<DxfBlockEntity*>(entity);
        for (int i = 0; i < block->GetEntityCount(); ++i)
            Geometry(block->GetEntity(i));
    }
}

// One entity as the rewrite must keep it: its kind, and for an LWPOLYLINE its vertex count.
struct EntityShape {
    std::string kind;
    int vertices = -1;
    bool operator==(const EntityShape&) const = default;
};

void AddShape(std::vector<EntityShape>& shapes, DxfEntity* entity) {
    EntityShape shape{entity->GetEntityName()};
    if (entity->TypeId() == kDxfLwPolylineEntityType)
        shape.vertices = static_cast<DxfLwPolylineEntity*>(entity)->GetVertexCount();
    shapes.push_back(shape);
}

// Every entity of the ENTITIES section, then every block with its entities, in file order.
std::vector<EntityShape> Shapes(DxfModel& model) {
    std::vector<EntityShape> shapes;
    for (int s = 0; s < model.GetSectionCount(); ++s) {
        DxfSection* section = model.GetSection(s);
        if (section->TypeId() == kDxfEntitiesSectionType) {
            auto* entities = static_cast<DxfEntitiesSection*>(section);
            for (int i = 0; i < entities->GetEntityCount(); ++i)
                AddShape(shapes, entities->GetEntity(i));
        } else if (section->TypeId() == kDxfBlocksSectionType) {
            auto* blocks = static_cast<DxfBlocksSection*>(section);
            for (int b = 0; b < blocks->GetBlockCount(); ++b) {
                DxfBlockEntity* block = blocks->GetBlock(b);
                AddShape(shapes, block);
                for (int i = 0; i < block->GetEntityCount(); ++i)
                    AddShape(shapes, block->GetEntity(i));
            }
        }
    }
    return shapes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty())
        return 0;
    DxfInput input;
    if (!input.Open(fmemopen(bytes.data(), bytes.size(), "rb"), true))
        return 0;
    DxfModel model;
    const bool whole = model.Read(input) == 1;
    char* written = nullptr;
    std::size_t writtenSize = 0;
    FILE* sink = open_memstream(&written, &writtenSize);
    {
        DxfOutput output;
        output.Open(sink, true);
        model.Write(output);
    }
    if (whole) {
        DxfInput again;
        DxfModel reread;
        fuzz_support::Check(again.Open(fmemopen(written, writtenSize, "rb"), true) == 1);
        fuzz_support::Check(reread.Read(again) == 1);
        fuzz_support::Check(Shapes(reread) == Shapes(model));
    }
    std::free(written);
    for (int s = 0; s < model.GetSectionCount(); ++s) {
        DxfSection* section = model.GetSection(s);
        if (section->TypeId() == kDxfEntitiesSectionType) {
            auto* entities = static_cast<DxfEntitiesSection*>(section);
            for (int i = 0; i < entities->GetEntityCount(); ++i)
                Geometry(entities->GetEntity(i));
        } else if (section->TypeId() == kDxfBlocksSectionType) {
            auto* blocks = static_cast<DxfBlocksSection*>(section);
            for (int i = 0; i < blocks->GetBlockCount(); ++i)
                Geometry(blocks->GetBlock(i));
        }
    }
    return 0;
}
