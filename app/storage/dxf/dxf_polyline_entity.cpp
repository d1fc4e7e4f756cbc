/*
 * Reads a polyline together with the vertices that follow it, and writes the whole run back. The
 * polyline's own groups come first; a mark set by group 66 then tells Read to go on with VERTEX
 * entities up to SEQEND. Read sorts each vertex by its flags into frame, face or coordinate
 * vertices, and the same three lists drive Write, SetLayer and the destructor. The field lookups
 * map group codes to members, so what they claim must match what Write puts out.
 */
#include "app/storage/dxf/dxf_polyline_entity.h"

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_output.h"
#include "app/storage/dxf/dxf_sequence.h"

#include <cstdio>
#include <cstring>

// Codes 71 to 74 map to indices[0] to indices[3], so code 73 fills indices[2].
std::int16_t* DxfVertexEntity::Int16Field(int code) {
    if (code == 70)
        return &flags;
    if (code >= 71 && code <= 74)
        return &indices[code - 71];
    return nullptr;
}

// Stops at the first zero, so indices {5, 6, 7, 0} count as 3 and {5, 0, 7, 8} as 1. Flags 192
// have both 128 and 64 set and give 0 whatever the indices hold.
int DxfVertexEntity::GetIndexCount() const {
    if (!(flags & 128) || (flags & 64))
        return 0;
    int count = 0;
    while (count < 4 && indices[count] != 0)
        ++count;
    return count;
}

int DxfVertexEntity::Write(DxfOutput& output) {
    bool ok = WriteHeader(output) && output.WriteIntGroup(70, flags) && output.WriteDoubleGroup(10, location.x) &&
              output.WriteDoubleGroup(20, location.y) && output.WriteDoubleGroup(30, location.z);
    // Only the counted indices go out, so a vertex that is no face record writes none of the
    // groups 71 to 74.
    for (int i = 0; ok && i < GetIndexCount(); ++i)
        ok = output.WriteIntGroup(71 + i, indices[i]);
    return ok && WriteRecords(output) ? 1 : 0;
}

DxfPolylineEntity::~DxfPolylineEntity() {
    ReleaseVertices(coordinates_);
    ReleaseVertices(faces_);
    ReleaseVertices(frame_);
    ReleaseOwned(end_);
}

// Clearing the list afterwards keeps it from holding pointers to released vertices.
void DxfPolylineEntity::ReleaseVertices(DxfArray<DxfVertexEntity*>& list) {
    for (DxfVertexEntity* vertex : list)
        ReleaseOwned(vertex);
    list.Clear();
}

double* DxfPolylineEntity::DoubleField(int code) {
    if (double* field = DxfPointField(code, 10, elevation))
        return field;
    return DxfExtrudedEntity::DoubleField(code);
}

std::int16_t* DxfPolylineEntity::Int16Field(int code) {
    switch (code) {
    case 70:
        return &flags;
    case 71:
        return &meshM;
    case 72:
        return &meshN;
    case 73:
        return &smoothM;
    case 74:
        return &smoothN;
    case 75:
        return &surfaceType;
    default:
        return nullptr;
    }
}

// Group 66 becomes a mark instead of a kept record. Write puts out its own 66, so a kept one would
// appear twice.
int DxfPolylineEntity::HandleRecord(int code, const DxfValue& value, DxfMemoryPool* pool) {
    if (code == 66) {
        SetMarks(GetMarks() | kDxfMarkVerticesFollow);
        return 1;
    }
    return DxfExtrudedEntity::HandleRecord(code, value, pool);
}

int DxfPolylineEntity::Read(DxfInput& input) {
    if (!DxfExtrudedEntity::Read(input))
        return 0;
    // Without the mark the next entity belongs to the caller, so nothing more may be read here.
    if (!(GetMarks() & kDxfMarkVerticesFollow))
        return 1;
    DxfMemoryPool* pool = input.GetMemoryPool();
    for (;;) {
        const char* name = DxfReadObjectName(input, "Error reading groupcode: %d\n");
        if (name == nullptr)
            return 0;
        if (std::strcmp(name, "SEQEND") == 0) {
            // A failed read gives null, which the return after the loop turns into 0.
            end_ = DxfReadEndEntity(input, "SEQEND", pool);
            break;
        }
        if (std::strcmp(name, "VERTEX") != 0)
            return 0;
        auto* vertex = static_cast<DxfVertexEntity*>(DxfEntity::Create("VERTEX", pool));
        if (vertex == nullptr) {
            std::fprintf(stderr, "error creating vertex\n");
            return 0;
        }
        if (!vertex->Read(input)) {
            std::fprintf(stderr, "error reading vertex.\n");
            // The vertex is in no list yet, so the destructor would not reach it. The vertices
            // read before stay in their lists and are released with the polyline.
            DxfRelease(vertex, pool);
            return 0;
        }
        vertex->owner = this;
        // The order of the tests decides: flag 16 wins even when the vertex carries face indices.
        // A vertex with flags 192, or with 128 and a zero first index, has no counted index and
        // lands among the coordinates.
        if (vertex->flags & 16)
            frame_.Append(vertex);
        else if (vertex->GetIndexCount() > 0)
            faces_.Append(vertex);
        else
            coordinates_.Append(vertex);
    }
    // Slack of a few pointers is cheaper than one more allocation per polyline.
    for (DxfArray<DxfVertexEntity*>* list : {&frame_, &coordinates_, &faces_})
        if (list->Capacity() - list->Count() > 4)
            list->ShrinkToFit();
    return end_ != nullptr ? 1 : 0;
}

int DxfPolylineEntity::Write(DxfOutput& output) {
    // Vertices follow, and a SEQEND closes them, exactly when the polyline was read with them or has any
    // now: a reader takes a SEQEND after a polyline without group 66 for an entity of its own.
    const bool sequence = end_ != nullptr || coordinates_.Count() + faces_.Count() + frame_.Count() > 0;
    bool ok = WriteHeader(output) && (!sequence || output.WriteIntGroup(66, 1)) &&
              output.WriteDoubleGroup(10, elevation.x) && output.WriteDoubleGroup(20, elevation.y) &&
              output.WriteDoubleGroup(30, elevation.z) && output.WriteIntGroup(70, flags) && WriteExtrusion(output);
    // With 8 coordinate vertices and 6 faces this writes 71 as 8 and 72 as 6; frame vertices are
    // not counted.
    if (ok && (flags & kPolyfaceMesh)) {
        // The counts as they are now, whatever the file said.
        ok = output.WriteIntGroup(71, coordinates_.Count()) && output.WriteIntGroup(72, faces_.Count());
    } else {
        // The position in the array gives the group code, from 71 for meshM to 75 for surfaceType,
        // so the order must stay. Zero values are left out.
        const std::int16_t* counts[] = {&meshM, &meshN, &smoothM, &smoothN, &surfaceType};
        for (int i = 0; ok && i < 5; ++i)
            ok = *counts[i] == 0 || output.WriteIntGroup(71 + i, *counts[i]);
    }
    ok = ok && WriteRecords(output);
    // Vertices go out list by list, not in the order they were read. Coordinates come before the
    // faces, whose indices refer to them.
    for (DxfArray<DxfVertexEntity*>* list : {&frame_, &coordinates_, &faces_})
        for (DxfVertexEntity* vertex : *list)
            ok = ok && vertex->Write(output);
    if (!ok)
        return 0;
    if (end_ != nullptr)
        return end_->Write(output);
    if (!sequence)
        return 1;
    // No end entity was read or set, so a minimal SEQEND on the polyline's layer closes the
    // vertices.
    return output.WriteStringGroup(0, "SEQEND") && WriteLayerGroup(output) ? 1 : 0;
}

void DxfPolylineEntity::SetLayer(DxfLayerDef* layer) {
    DxfExtrudedEntity::SetLayer(layer);
    for (DxfArray<DxfVertexEntity*>* list : {&frame_, &coordinates_, &faces_})
        for (DxfVertexEntity* vertex : *list)
            vertex->SetLayer(layer);
}

// With a pool the old vertices are only dropped from the list. The pointers are copied, so the
// caller's array is not needed afterwards, but the vertices must outlive their use here.
void DxfPolylineEntity::SetCoordVertices(DxfVertexEntity** vertices, int count, DxfMemoryPool* pool) {
    if (pool == nullptr)
        ReleaseVertices(coordinates_);
    coordinates_.Clear();
    if (vertices == nullptr || count <= 0)
        return;
    coordinates_.Reset(count);
    for (int i = 0; i < count; ++i) {
        vertices[i]->owner = this;
        coordinates_.Append(vertices[i]);
    }
}

void DxfPolylineEntity::SetSeqend(DxfEntity* entity) {
    // Setting the same entity again must not release it, as it stays in use.
    if (end_ != entity)
        ReleaseOwned(end_);
    end_ = entity;
}
