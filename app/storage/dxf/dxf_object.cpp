#include "app/storage/dxf/dxf_object.h"

#include "app/storage/dxf/dxf_memory_pool.h"

#include <cstdlib>

namespace {
// Every object holds a virtual table pointer and most hold doubles: 8 is the least alignment that is safe here.
constexpr std::size_t kMinimumAlignment = alignof(double) > alignof(void*) ? alignof(double) : alignof(void*);
} // namespace

void* DxfObject::operator new(std::size_t size, DxfMemoryPool* pool, std::size_t alignment) noexcept {
    if (pool != nullptr)
        return pool->Allocate(size, alignment < kMinimumAlignment ? kMinimumAlignment : alignment);
    return std::malloc(size);
}

void DxfObject::operator delete(void* memory, DxfMemoryPool* pool, std::size_t) noexcept {
    if (pool == nullptr)
        std::free(memory);
}

void* DxfObject::operator new(std::size_t size) noexcept {
    return std::malloc(size);
}

void DxfObject::operator delete(void* memory) noexcept {
    std::free(memory);
}

void DxfRelease(DxfObject* object, DxfMemoryPool* pool) {
    if (object == nullptr)
        return;
    if (pool == nullptr)
        delete object;
    else
        object->~DxfObject();
}
