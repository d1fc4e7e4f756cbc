// The text groups nearly every entity of a newer drawing carries besides its fields (handle, owner and reactor
// pointers, dictionary, linetype, subclass markers), packed in file order into one block instead of a record
// object each: a large drawing holds millions of them, and their objects were most of its memory and of the
// time to make and free it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class DxfMemoryPool;

class DxfKeptTexts {
public:
    DxfKeptTexts() = default;
    ~DxfKeptTexts() { Release(); }
    DxfKeptTexts(const DxfKeptTexts&) = delete;
    DxfKeptTexts& operator=(const DxfKeptTexts&) = delete;

    // Collects the entries of one object while it is read: on the stack while they are few.
    class Builder {
    public:
        Builder() = default;
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;
        void Append(int groupCode, const char* text);
        const char* Data() const { return spill_.empty() ? local_ : spill_.data(); }
        std::size_t Size() const { return size_; }

    private:
        static constexpr std::size_t kLocal = 256;
        char local_[kLocal];
        std::size_t size_ = 0;
        std::vector<char> spill_;
    };

    // The index-th text of the code (counting among that code only), or null.
    const char* Find(int groupCode, int index = 0) const;
    int Count(int groupCode) const;
    // The first text of the code after `after` (one of this object's texts, or null for the start), or null.
    const char* Next(int groupCode, const char* after) const;
    // Replaces the index-th text of the code, or appends one when it has fewer; false when memory ran out.
    bool Set(int groupCode, const char* text, int index, DxfMemoryPool* pool);
    // Replaces every entry with those collected; false when memory ran out.
    bool Assign(const Builder& builder, DxfMemoryPool* pool);

private:
    bool Replace(const char* entries, std::size_t size, DxfMemoryPool* pool);
    void Release();

    char* data_ = nullptr;
    std::uint32_t size_ = 0;
    bool heap_ = false;
};
