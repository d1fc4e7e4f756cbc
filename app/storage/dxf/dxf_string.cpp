/*
 * Keeps a text inline, in a pool or on the small-object heap, and records only whether it must be
 * given back: heap_ is true for a heap copy alone, so inline and pool texts are just dropped. Set
 * makes the new copy before freeing the old one, so a failed allocation leaves the previous text
 * unchanged.
 */
#include "app/storage/dxf/dxf_string.h"

#include "app/storage/dxf/dxf_memory_pool.h"
#include "app/storage/dxf/dxf_small_heap.h"

#include <cstring>
#include <new>

char* DxfCopyString(const char* text, DxfMemoryPool* pool) {
    if (pool != nullptr)
        return pool->CopyString(text);
    // From the library's small-object heap, as the objects that hold it; DxfString::Free gives it back.
    std::size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(dxfheap::Allocate(length));
    if (copy != nullptr)
        std::memcpy(copy, text, length);
    return copy;
}

void DxfString::Free() {
    // The heap is told the size again, so the text must still have the length it was allocated
    // with.
    if (heap_)
        dxfheap::Free(text_, std::strlen(text_) + 1);
    text_ = nullptr;
    heap_ = false;
}

bool DxfString::Set(const char* text, DxfMemoryPool* pool) {
    if (text == text_)
        return true;
    std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (text != nullptr && length <= kInline) {
        char copy[kInline + 1];
        std::memcpy(copy, text, length + 1); // the text may be this string's own
        Free();
        std::memcpy(inline_, copy, length + 1);
        text_ = inline_;
        return true;
    }
    char* copy = text != nullptr ? DxfCopyString(text, pool) : nullptr;
    if (text != nullptr && copy == nullptr)
        return false;
    Free();
    text_ = copy;
    heap_ = copy != nullptr && pool == nullptr;
    return true;
}
