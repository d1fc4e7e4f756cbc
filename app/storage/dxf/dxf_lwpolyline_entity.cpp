/*
 * Collects a polyline's vertices from a stream of single-value groups and writes them back in the
 * same form. HandleRecord stores header values as they come, and the first vertex group makes
 * AllocateVertices size one array per kind of value. From then on current_ names the vertex being
 * filled and filled_ holds a bit for each value it already has; GetVertexCount derives the real
 * count from these two. The vertex count and constant width must therefore arrive before the first
 * vertex, the order Write keeps.
 */
#include "app/storage/dxf/dxf_lwpolyline_entity.h"

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_output.h"

#include <algorithm>
#include <cstdio>

int DxfLwPolylineEntity::SlotOf(int code) {
    switch (code) {
    case 10:
        return kX;
    case 20:
        return kY;
    case 40:
        return kStartWidth;
    case 41:
        return kEndWidth;
    case 42:
        return kBulge;
    default:
        return -1;
    }
}

void DxfLwPolylineEntity::AllocateVertices() {
    // A count read from a file cannot exceed what the file holds: every vertex takes bytes of its own.
    if (DxfInput* input = ReadingInput())
        vertexCount_ = std::min(vertexCount_, input->GetFileSize());
    // The constant width is consulted only here, at the first vertex group. A nonzero one leaves
    // the per-vertex width arrays unallocated, and HandleRecord then turns codes 40 and 41 away.
    haveWidths_ = constantWidth == 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (haveWidths_ || (slot != kStartWidth && slot != kEndWidth)) {
            values_[slot].Reset(vertexCount_);
            values_[slot][vertexCount_ - 1] = 0;
        }
    }
    haveVertices_ = true;
    current_ = 0;
    filled_ = 0;
}

std::int32_t DxfLwPolylineEntity::GetVertexCount() const {
    if (!haveVertices_)
        return 0;
    // A vertex counts as soon as one of its values is stored. With current_ at 1, the result is 2
    // if filled_ has a bit set; after a surplus vertex was refused filled_ is 0, and current_
    // alone equals the allocated count.
    return filled_ != 0 ? current_ + 1 : current_;
}

int DxfLwPolylineEntity::HandleRecord(int code, const DxfValue& value, DxfMemoryPool* pool) {
    switch (code) {
    case 90:
        // Once the arrays are sized a second count would only point past them.
        if (!haveVertices_)
            vertexCount_ = std::max(value.i32, 0);
        return 1;
    case 70:
        flags = value.i16;
        return 1;
    case 38:
        elevation = value.d;
        return 1;
    case 43:
        constantWidth = value.d;
        return 1;
    default:
        break;
    }
    int slot = SlotOf(code);
    if (slot < 0)
        return DxfExtrudedEntity::HandleRecord(code, value, pool);
    // Without a positive count there is nothing to size the arrays by, so the vertex group is
    // dropped. It still returns 1, as a stored group does.
    if (vertexCount_ < 1) {
        std::fprintf(stderr, "LWPOLYLINE shouldn't have any vertices, but still found one!\n");
        return 1;
    }
    if (!haveVertices_)
        AllocateVertices();
    if ((slot == kStartWidth || slot == kEndWidth) && !haveWidths_) {
        std::fprintf(stderr, "illegal data found in LWPOLYLINE.\n");
        return 1;
    }
    // No group marks the end of a vertex, so a code that repeats starts the next one. For 10, 20,
    // 42, 10 the second 10 finds its bit set, moves current_ from 0 to 1 and clears filled_; the
    // order of codes within a vertex does not matter.
    if (filled_ & (1u << slot)) {
        ++current_;
        filled_ = 0;
    }
    // Since filled_ was just cleared and stays so on this return, later surplus groups cannot push
    // current_ past vertexCount_.
    if (current_ >= vertexCount_) {
        std::fprintf(stderr, "too many vertices in LWPOLYLINE!\n");
        return 1;
    }
    values_[slot][current_] = value.d;
    filled_ |= 1u << slot;
    return 1;
}

int DxfLwPolylineEntity::GetRecord(int code, DxfValue& value, int index) {
    if (index == 0) {
        switch (code) {
        case 90:
            value.i32 = GetVertexCount();
            return 1;
        case 70:
            value.i16 = flags;
            return 1;
        case 38:
            value.d = elevation;
            return 1;
        case 43:
            value.d = constantWidth;
            return 1;
        default:
            break;
        }
    }
    // Here index selects the vertex. The bound is the array's own size, which may exceed
    // GetVertexCount when the file announced more vertices than it held.
    int slot = SlotOf(code);
    if (slot >= 0) {
        if (!haveVertices_ || index < 0 || index >= values_[slot].Count())
            return 0;
        value.d = values_[slot].Get(index);
        return 1;
    }
    return DxfExtrudedEntity::GetRecord(code, value, index);
}

int DxfLwPolylineEntity::Write(DxfOutput& output) {
    // The count goes out as the 32-bit value it is: as a 16-bit one it broke beyond 32,767 vertices.
    bool ok = WriteHeader(output) && output.WriteIntGroup(90, GetVertexCount());
    ok = ok && (flags == 0 || output.WriteIntGroup(70, flags));
    ok = ok && (elevation == 0 || output.WriteDoubleGroup(38, elevation));
    ok = ok && (constantWidth == 0 || output.WriteDoubleGroup(43, constantWidth));
    ok = ok && WriteExtrusion(output) && WriteRecords(output);
    // The loop runs over the vertices actually received, matching the count written under 90.
    // Widths and bulges of zero are left out, and the first failed write stops all further output.
    const int count = GetVertexCount();
    for (int i = 0; ok && i < count; ++i) {
        ok = output.WriteDoubleGroup(10, values_[kX].Get(i)) && output.WriteDoubleGroup(20, values_[kY].Get(i));
        for (int slot : {kStartWidth, kEndWidth})
            ok = ok && (!haveWidths_ || values_[slot].Get(i) == 0 ||
                        output.WriteDoubleGroup(slot == kStartWidth ? 40 : 41, values_[slot].Get(i)));
        ok = ok && (values_[kBulge].Get(i) == 0 || output.WriteDoubleGroup(42, values_[kBulge].Get(i)));
    }
    return ok ? 1 : 0;
}
