// The heap of the DXF library's small objects (entities, records, short arrays) when a drawing has no
// memory pool. A drawing holds millions of them; freeing one drawing and reading the next through the
// C library's heap left malloc sorting fragments on nearly every allocation, half the time of a read.
// Here each size class (multiples of 16 bytes up to 512) has its own free list over 64 KB slabs:
// allocation and release are a pointer swap under one lock. Slabs are cut from 2 MiB chunks on huge
// pages (see large_page_resource.h): a large drawing fills hundreds of megabytes, and faulting them in
// page by page cost a first read a third of its time. Slabs are kept for reuse once their objects are
// freed; the process-wide heap never gives them back. Larger requests go to malloc. The caller passes
// the size back on release.
//
// Under AddressSanitizer the process-wide heap hands every request to malloc, so the sanitizer still
// sees each object; SlabHeap itself is the same in every build, and its tests run there.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace dxfheap {

class SlabHeap {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kLargest = 512;
    static constexpr std::size_t kSlabSize = 65536;
    static constexpr std::size_t kChunkSize = std::size_t(2) << 20;

    SlabHeap() = default;
    // Frees every slab, so every object of this heap must be gone.
    ~SlabHeap();
    SlabHeap(const SlabHeap&) = delete;
    SlabHeap& operator=(const SlabHeap&) = delete;

    // Room for `size` bytes aligned to 16, or null when memory ran out.
    void* Allocate(std::size_t size) noexcept;
    // Releases room from Allocate of the same size; null does nothing.
    void Free(void* memory, std::size_t size) noexcept;
    std::size_t SlabCount() const;

private:
    static constexpr std::size_t kClasses = kLargest / kGranule;
    struct FreeChunk {
        FreeChunk* next;
    };
    struct SizeClass {
        FreeChunk* free = nullptr;
        char* bump = nullptr; // the unused end of the class's newest slab
        char* end = nullptr;
    };

    // A new slab from the newest chunk, or null when memory ran out. Holds lock_.
    char* NewSlab() noexcept;

    mutable std::mutex lock_;
    SizeClass classes_[kClasses];
    std::vector<void*> chunks_;
    char* chunkBump_ = nullptr; // the unused end of the newest chunk
    char* chunkEnd_ = nullptr;
    std::size_t slabCount_ = 0;
};

// The process-wide heap of the library.
void* Allocate(std::size_t size) noexcept;
void Free(void* memory, std::size_t size) noexcept;

} // namespace dxfheap
