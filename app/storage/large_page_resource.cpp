#include "app/storage/large_page_resource.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

std::size_t MappedLength(std::size_t bytes) {
    return (bytes + LargePageResource::kHugePage - 1) / LargePageResource::kHugePage * LargePageResource::kHugePage;
}

bool Mapped(std::size_t bytes, std::size_t alignment) {
    return bytes >= LargePageResource::kSmallest && alignment <= LargePageResource::kHugePage;
}

} // namespace

LargePageResource* LargePageResource::Instance() {
    // Never destroyed: tables may be released by static destructors that run after this file's.
    static LargePageResource* resource = new LargePageResource();
    return resource;
}

void* LargePageResource::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (!Mapped(bytes, alignment))
        return upstream_->allocate(bytes, alignment);
    const std::size_t length = MappedLength(bytes);
    // One huge page more than needed, so that an aligned start lies inside; the rest is given back.
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<char*>(mapped);
    const auto at = reinterpret_cast<std::uintptr_t>(base);
    char* start = base + (kHugePage - at % kHugePage) % kHugePage;
    if (start != base)
        munmap(base, static_cast<std::size_t>(start - base));
    char* end = start + length;
    if (base + length + kHugePage != end)
        munmap(end, static_cast<std::size_t>(base + length + kHugePage - end));
    // Only a hint: without huge pages the mapping works the same, page by page.
    madvise(start, length, MADV_HUGEPAGE);
    return start;
}

void LargePageResource::do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) {
    if (!Mapped(bytes, alignment)) {
        upstream_->deallocate(memory, bytes, alignment);
        return;
    }
    munmap(memory, MappedLength(bytes));
}

bool LargePageResource::do_is_equal(const std::pmr::memory_resource& other) const noexcept {
    const auto* large = dynamic_cast<const LargePageResource*>(&other);
    return large != nullptr && large->upstream_->is_equal(*upstream_);
}
