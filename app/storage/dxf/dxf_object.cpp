#include "app/storage/dxf/dxf_object.h"

#include "app/storage/dxf/dxf_memory_pool.h"
#include "app/storage/dxf/dxf_small_heap.h"

#include <cstdlib>

namespace {
// Every object holds a virtual table pointer and most hold doubles: 8 is the least alignment that is safe here.
constexpr std::size_t kMinimumAlignment = alignof(double) > alignof(void*) ? alignof(double) : alignof(void*);
} // namespace

void* DxfObject::operator new(std::size_t size, DxfMemoryPool* pool, std::size_t alignment) noexcept {
    if (pool != nullptr)
        return pool->Allocate(size, alignment < kMinimumAlignment ? kMinimumAlignment : alignment);
    return dxfheap::Allocate(size);
}

// Runs only when a constructor throws, which none does; without the size the room cannot go back to its
// class, so it stays taken rather than being released into the wrong one.
void DxfObject::operator delete(void*, DxfMemoryPool*, std::size_t) noexcept {}

void* DxfObject::operator new(std::size_t size) noexcept {
    return dxfheap::Allocate(size);
}

void DxfObject::operator delete(void* memory, std::size_t size) noexcept {
    dxfheap::Free(memory, size);
}

void DxfRelease(DxfObject* object, DxfMemoryPool* pool) {
    if (object == nullptr)
        return;
    if (pool == nullptr)
        delete object;
    else
        object->~DxfObject();
}
