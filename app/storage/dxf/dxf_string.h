// A text owned by a DXF object: a short one in the object itself, a longer one copied into the drawing's pool
// (freed with the pool) or onto the heap. Most texts of a drawing (handles, layer names, subclass markers) are
// short, and keeping them inside saves an allocation for each.
#pragma once

#include <cstddef>

class DxfMemoryPool;

class DxfString {
public:
    DxfString() = default;
    ~DxfString() { Free(); }
    DxfString(const DxfString&) = delete;
    DxfString& operator=(const DxfString&) = delete;

    // Copies the text (null clears); false when memory ran out.
    bool Set(const char* text, DxfMemoryPool* pool);
    const char* Get() const { return text_; }
    bool Empty() const { return text_ == nullptr; }

private:
    static constexpr std::size_t kInline = 15;
    void Free();
    char* text_ = nullptr;
    bool heap_ = false;
    char inline_[kInline + 1];
};

// A heap or pool copy of a text, or null when memory ran out.
char* DxfCopyString(const char* text, DxfMemoryPool* pool);
