/*
 * Copies and compares the plain records one field at a time. Each function tests both pointers
 * before touching a field, so a refused copy leaves the destination as it was. Text goes through
 * TULMCopyText and tulm::EqualNoCase, measured numbers through tulm::Near, and the integer
 * orientation is compared exactly.
 */
#include "coordinates/objects/cs_records.h"

#include "coordinates/objects/info_base.h"
#include "coordinates/objects/tulm_internal.h"

int CopyAxisInfo(CS_AxisInfo* destination, const CS_AxisInfo* source) {
    if (destination == nullptr || source == nullptr)
        return 0;
    destination->Orientation = source->Orientation;
    TULMCopyText(destination->Name, source->Name);
    return 1;
}

int EqualAxisInfo(const CS_AxisInfo* a, const CS_AxisInfo* b) {
    // The null tests come first in the chain, so short-circuit evaluation keeps the orientations
    // from being read through a null pointer.
    return a != nullptr && b != nullptr && a->Orientation == b->Orientation ? 1 : 0;
}

int CopyProjectionParameter(CS_ProjectionParameter* destination, const CS_ProjectionParameter* source) {
    if (destination == nullptr || source == nullptr)
        return 0;
    destination->Value = source->Value;
    TULMCopyText(destination->Name, source->Name);
    return 1;
}

int EqualProjectionParameter(const CS_ProjectionParameter* a, const CS_ProjectionParameter* b) {
    if (a == nullptr || b == nullptr)
        return 0;
    // Both conditions must hold: the same name with 0.9996 against 0.9997 is unequal, since the
    // values differ by 1e-4.
    return tulm::EqualNoCase(a->Name, b->Name) && tulm::Near(a->Value, b->Value) ? 1 : 0;
}

int CopyWGS84ConversionInfo(CS_WGS84ConversionInfo* destination, const CS_WGS84ConversionInfo* source) {
    if (destination == nullptr || source == nullptr)
        return 0;
    destination->Dx = source->Dx;
    destination->Dy = source->Dy;
    destination->Dz = source->Dz;
    // The rotations keep their stored sign here; negating them belongs to reading and writing WKT,
    // and a flip in this copy would reverse them.
    destination->Ex = source->Ex;
    destination->Ey = source->Ey;
    destination->Ez = source->Ez;
    destination->Ppm = source->Ppm;
    TULMCopyText(destination->AreaOfUse, source->AreaOfUse);
    return 1;
}

int EqualWGS84ConversionInfo(const CS_WGS84ConversionInfo* a, const CS_WGS84ConversionInfo* b) {
    if (a == nullptr || b == nullptr)
        return 0;
    using tulm::Near;
    // The tolerance applies to each number separately, so equality does not carry along a chain:
    // Dx values of 0, 0.8e-12 and 1.6e-12 match their neighbours, but the first does not match the
    // last.
    return Near(a->Dx, b->Dx) && Near(a->Dy, b->Dy) && Near(a->Dz, b->Dz) && Near(a->Ex, b->Ex) && Near(a->Ey, b->Ey) &&
                   Near(a->Ez, b->Ez) && Near(a->Ppm, b->Ppm)
               ? 1
               : 0;
}

int Copy3DIMInfo(CS_3DIMInfo* destination, const CS_3DIMInfo* source) {
    if (destination == nullptr || source == nullptr)
        return 0;
    TULMCopyText(destination->LBFFileName, source->LBFFileName);
    TULMCopyText(destination->COPFileName, source->COPFileName);
    return 1;
}

int Equal3DIMInfo(const CS_3DIMInfo* a, const CS_3DIMInfo* b) {
    if (a == nullptr || b == nullptr)
        return 0;
    return tulm::EqualNoCase(a->LBFFileName, b->LBFFileName) && tulm::EqualNoCase(a->COPFileName, b->COPFileName) ? 1
                                                                                                                  : 0;
}
