// Reads arbitrary bytes as a DXF drawing (ASCII or binary), writes the model, takes the geometry of every
// entity and reads what was written again: a drawing that read whole reads again with the same LWPOLYLINE
// vertex counts.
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

// The vertex count of every LWPOLYLINE of the ENTITIES section, in order.
std::vector<int> LwPolylineCounts(DxfModel& model) {
    std::vector<int> counts;
    for (int s = 0; s < model.GetSectionCount(); ++s) {
        if (model.GetSection(s)->TypeId() != kDxfEntitiesSectionType)
            continue;
        auto* entities = static_cast<DxfEntitiesSection*>(model.GetSection(s));
        for (int i = 0; i < entities->GetEntityCount(); ++i)
            if (entities->GetEntity(i)->TypeId() == kDxfLwPolylineEntityType)
                counts.push_back(static_cast<DxfLwPolylineEntity*>(entities->GetEntity(i))->GetVertexCount());
    }
    return counts;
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
        fuzz_support::Check(LwPolylineCounts(reread) == LwPolylineCounts(model));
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
