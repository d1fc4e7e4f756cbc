/*
 * Hands out memory for objects that all die together; a single piece cannot be given back.
 * Requests up to 32768 bytes are cut one after another from the block at the head of one list, and
 * larger ones get a block each on a second list. New blocks go in at the head, so the space left
 * in an older small block is not used again. The destructor frees both lists without running
 * destructors of the objects inside.
 */
#include "app/storage/dxf/dxf_memory_pool.h"

#include <cstdlib>
#include <cstring>

DxfMemoryPool::DxfMemoryPool() {
    small_ = NewBlock(kSmallBlockSize, nullptr);
}

DxfMemoryPool::~DxfMemoryPool() {
    FreeList(big_);
    FreeList(small_);
}

DxfMemoryPool::Block* DxfMemoryPool::NewBlock(std::size_t size, Block* next) {
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (block == nullptr)
        return nullptr;
    // malloc(0) may return null, which would look like a failure, so at least one byte is
    // requested.
    block->data = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    if (block->data == nullptr) {
        std::free(block);
        return nullptr;
    }
    block->next = next;
    block->used = 0;
    block->size = size;
    return block;
}

void DxfMemoryPool::FreeList(Block* block) {
    while (block != nullptr) {
        Block* next = block->next;
        std::free(block->data);
        std::free(block);
        block = next;
    }
}

// The mask works only for powers of two: used 13 with alignment 8 gives 8 + 8 = 16, while 16 stays
// 16.
static std::size_t AlignUp(std::size_t used, std::size_t alignment) {
    if (alignment > 1 && used % alignment != 0)
        return (used & ~(alignment - 1)) + alignment;
    return used;
}

void* DxfMemoryPool::Allocate(std::size_t size, std::size_t alignment) {
    if (size > kLargeRequest) {
        Block* block = NewBlock(size, big_);
        if (block == nullptr)
            return nullptr;
        big_ = block;
        block->used = size;
        return block->data;
    }
    std::size_t used = small_ != nullptr ? AlignUp(small_->used, alignment) : 0;
    // small_ is null when the constructor's allocation failed; it is then tried again here.
    if (small_ == nullptr || used + size > small_->size) {
        Block* block = NewBlock(kSmallBlockSize, small_);
        if (block == nullptr)
            return nullptr;
        small_ = block;
        used = AlignUp(0, alignment);
    }
    void* result = small_->data + used;
    small_->used = used + size;
    return result;
}

char* DxfMemoryPool::CopyString(const char* text) {
    std::size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Allocate(length, 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length);
    return copy;
}

static int CountBlocks(const void* first, const void* (*next)(const void*)) {
    int count = 0;
    for (const void* block = first; block != nullptr; block = next(block))
        ++count;
    return count;
}

int DxfMemoryPool::SmallBlockCount() const {
    return CountBlocks(small_, [](const void* b) -> const void* { return static_cast<const Block*>(b)->next; });
}

int DxfMemoryPool::BigBlockCount() const {
    return CountBlocks(big_, [](const void* b) -> const void* { return static_cast<const Block*>(b)->next; });
}
