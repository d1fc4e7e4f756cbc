// A text owned by a DXF object: a copy in the drawing's pool (freed with the pool) or on the heap.
#pragma once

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
    void Free();
    char* text_ = nullptr;
    bool heap_ = false;
};

// A heap or pool copy of a text, or null when memory ran out.
char* DxfCopyString(const char* text, DxfMemoryPool* pool);
