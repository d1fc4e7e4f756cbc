/*
 * Serves small blocks from per-size free lists, then from the unused end of the size class's
 * current slab, and takes a new slab only when both are exhausted. Slabs are cut in turn from
 * large chunks, which are released only by the SlabHeap destructor. The namespace functions
 * forward to one shared heap, or straight to malloc in sanitizer builds.
 */
#include "app/storage/dxf/dxf_small_heap.h"

#include "app/storage/large_page_resource.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define DXF_HEAP_PASSTHROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DXF_HEAP_PASSTHROUGH 1
#endif
#endif

namespace dxfheap {

SlabHeap::~SlabHeap() {
    for (void* chunk : chunks_)
        LargePageResource::Instance()->deallocate(chunk, kChunkSize, kGranule);
}

std::size_t SlabHeap::SlabCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return slabCount_;
}

char* SlabHeap::NewSlab() noexcept {
    // Both pointers start null, so the first call also lands here. A 2 MiB chunk yields 32 slabs
    // of 64 KB.
    if (static_cast<std::size_t>(chunkEnd_ - chunkBump_) < kSlabSize) {
        try {
            // Reserving first means push_back cannot throw after the chunk is allocated, which
            // would lose it.
            chunks_.reserve(chunks_.size() + 1);
            auto* chunk = static_cast<char*>(LargePageResource::Instance()->allocate(kChunkSize, kGranule));
            chunks_.push_back(chunk);
            chunkBump_ = chunk;
            chunkEnd_ = chunk + kChunkSize;
        } catch (...) {
            return nullptr;
        }
    }
    char* slab = chunkBump_;
    chunkBump_ += kSlabSize;
    ++slabCount_;
    return slab;
}

void* SlabHeap::Allocate(std::size_t size) noexcept {
    if (size > kLargest)
        return std::malloc(size);
    // Sizes 1 to 16 give index 0, 17 gives 1 and 512 gives 31; zero shares class 0.
    const std::size_t index = size == 0 ? 0 : (size - 1) / kGranule;
    const std::size_t chunk = (index + 1) * kGranule;
    std::lock_guard<std::mutex> guard(lock_);
    SizeClass& c = classes_[index];
    if (FreeChunk* first = c.free) {
        c.free = first->next;
        return first;
    }
    // A tail too short for one more block is abandoned: 48-byte blocks leave 16 bytes of each
    // slab.
    if (static_cast<std::size_t>(c.end - c.bump) < chunk) {
        char* slab = NewSlab();
        if (slab == nullptr)
            return nullptr;
        c.bump = slab;
        c.end = slab + kSlabSize;
    }
    void* memory = c.bump;
    c.bump += chunk;
    return memory;
}

void SlabHeap::Free(void* memory, std::size_t size) noexcept {
    if (memory == nullptr)
        return;
    if (size > kLargest) {
        std::free(memory);
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // Must compute the same class as Allocate, or the block would be handed out again for a larger
    // size.
    SizeClass& c = classes_[size == 0 ? 0 : (size - 1) / kGranule];
    auto* chunk = static_cast<FreeChunk*>(memory);
    chunk->next = c.free;
    c.free = chunk;
}

#ifdef DXF_HEAP_PASSTHROUGH

void* Allocate(std::size_t size) noexcept {
    // malloc(0) may return null, which callers would take for exhausted memory.
    return std::malloc(size == 0 ? 1 : size);
}

void Free(void* memory, std::size_t) noexcept {
    std::free(memory);
}

#else

namespace {

// Never destroyed: objects may be released by static destructors that run after this file's.
SlabHeap& TheHeap() {
    static SlabHeap* heap = new SlabHeap();
    return *heap;
}

} // namespace

void* Allocate(std::size_t size) noexcept {
    return TheHeap().Allocate(size);
}

void Free(void* memory, std::size_t size) noexcept {
    TheHeap().Free(memory, size);
}

#endif

} // namespace dxfheap
