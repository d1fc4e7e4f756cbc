// Reads arbitrary bytes as a DXF drawing (ASCII or binary), writes the model to a null output and takes the
// geometry of every entity.
#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_entities_section.h"
#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"

#include <cstdint>
#include <cstdio>
#include <string>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FILE* sink = std::fopen("/dev/null", "wb");
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty())
        return 0;
    DxfInput input;
    if (!input.Open(fmemopen(bytes.data(), bytes.size(), "rb"), true))
        return 0;
    DxfModel model;
    model.Read(input);
    DxfOutput output;
    output.Open(sink, false);
    model.Write(output);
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
