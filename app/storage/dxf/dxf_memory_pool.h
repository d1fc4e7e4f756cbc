// An arena for the objects of one drawing: many small blocks for small requests, one block per large request,
// and everything freed at once when the pool dies.
#pragma once

#include <cstddef>

class DxfMemoryPool {
public:
    DxfMemoryPool();
    ~DxfMemoryPool();
    DxfMemoryPool(const DxfMemoryPool&) = delete;
    DxfMemoryPool& operator=(const DxfMemoryPool&) = delete;

    static constexpr std::size_t kSmallBlockSize = 65536;
    static constexpr std::size_t kLargeRequest = 32768;

    // Null when the system allocation fails.
    void* Allocate(std::size_t size, std::size_t alignment);
    // A copy of the text with its terminator, or null.
    char* CopyString(const char* text);

    // Inspection for tests: the blocks of each list.
    int SmallBlockCount() const;
    int BigBlockCount() const;

private:
    struct Block {
        Block* next;
        char* data;
        std::size_t used;
        std::size_t size;
    };
    static Block* NewBlock(std::size_t size, Block* next);
    static void FreeList(Block* block);

    Block* big_ = nullptr;
    Block* small_ = nullptr;
};
