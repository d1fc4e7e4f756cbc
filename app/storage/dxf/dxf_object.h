// The common base of every DXF object: type numbers, the type test and the pool-aware allocation forms.
#pragma once

#include <cstddef>

class DxfMemoryPool;

// Type numbers of the DXF object family; IsOfType and the entity code test them.
enum DxfTypeNumber {
    kDxfObjectType = 1,
    kDxfStringRecordType = 3,
    kDxfFloatRecordType = 4,
    kDxfDoubleRecordType = 5,
    kDxfInt8RecordType = 6,
    kDxfInt16RecordType = 7,
    kDxfInt32RecordType = 8,
    kDxfHexRecordType = 9,
    kDxfRecordSetType = 10,
    kDxfEntityType = 15,
    kDxfUnknownEntityType = 16,
    kDxfPolylineEntityType = 17,
    kDxfVertexEntityType = 18,
    kDxfFaceEntityType = 19,
    kDxfExtrudedEntityType = 20,
    kDxf3DFaceEntityType = 21,
    kDxfSolidEntityType = 22,
    kDxfTraceEntityType = 23,
    kDxfLineEntityType = 24,
    kDxfTextEntityType = 25,
    kDxfPointEntityType = 26,
    kDxfBlockEntityType = 27,
    kDxfInsertEntityType = 28,
    kDxfCircleEntityType = 29,
    kDxfArcEntityType = 30,
    kDxfLwPolylineEntityType = 31,
    kDxfEllipseEntityType = 32,
    kDxfSplineEntityType = 33,
    kDxfSectionType = 34,
    kDxfUnknownSectionType = 35,
    kDxfEntitiesSectionType = 36,
    kDxfBlocksSectionType = 37,
    kDxfTablesSectionType = 38,
    kDxfHeaderSectionType = 39,
    kDxfTableType = 42,
    kDxfTableEntryType = 43,
    kDxfUnknownTableEntryType = 44,
    kDxfLayerEntryType = 46,
};

class DxfObject {
public:
    virtual ~DxfObject() = default;
    virtual int TypeId() const = 0;
    // True for the object's own number and for 1; abstract bases add their own number.
    virtual bool IsOfType(int type) const { return type == TypeId() || type == kDxfObjectType; }

    // Memory from the pool when one is given, else from the heap; null when the allocation fails.
    static void* operator new(std::size_t size, DxfMemoryPool* pool, std::size_t alignment) noexcept;
    static void operator delete(void* memory, DxfMemoryPool* pool, std::size_t alignment) noexcept;
    static void* operator new(std::size_t size) noexcept;
    // Frees heap memory only: pooled objects are never deleted (see DxfRelease). The virtual destructor hands
    // over the size of the object's own class.
    static void operator delete(void* memory, std::size_t size) noexcept;
};

// Ends an object that its owner drops. Heap objects are deleted; an object of a pool only runs its destructor
// (so the heap arrays it holds are freed) and its memory stays with the pool until the pool dies.
void DxfRelease(DxfObject* object, DxfMemoryPool* pool);
