/*
 * Checks a slab allocator through what its callers can see: blocks are aligned to 16 bytes and do
 * not overlap, and freed room is used again. Free is given the size of the block along with its
 * address. The slab count tells whether allocations reused room or took new slabs.
 */
#include "app/storage/dxf/dxf_small_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

TEST(DxfSmallHeap, classes_reuse_freed_room_and_never_overlap) {
    dxfheap::SlabHeap heap;
    struct Block {
        char* memory;
        std::size_t size;
    };
    std::vector<Block> blocks;
    // Sizes across the class edges, the largest class and beyond it.
    for (std::size_t size : {0, 1, 15, 16, 17, 48, 100, 496, 511, 512, 513, 4096}) {
        for (int i = 0; i < 200; ++i) {
            auto* memory = static_cast<char*>(heap.Allocate(size));
            ASSERT_NE(memory, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 16, 0u) << size;
            // The fill is the block's number modulo 256, so neighbours differ and a write that
            // strays into another block shows in the check below.
            std::memset(memory, static_cast<int>(blocks.size() & 0xFF), size);
            blocks.push_back({memory, size});
        }
    }
    // Each block still holds its own bytes: no two overlap.
    for (size_t b = 0; b < blocks.size(); ++b)
        for (size_t k = 0; k < blocks[b].size; ++k)
            ASSERT_EQ(static_cast<unsigned char>(blocks[b].memory[k]), b & 0xFF) << b;
    const std::size_t slabs = heap.SlabCount();
    EXPECT_GT(slabs, 0u);
    // Freed room comes back for the same class before any new slab is taken.
    std::set<char*> freed;
    for (Block& block : blocks)
        if (block.size == 100) {
            heap.Free(block.memory, block.size);
            freed.insert(block.memory);
        }
    // A request for 97 bytes falls into the same class as one for 100, so these 200 must get back
    // the 200 blocks just freed.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(freed.count(static_cast<char*>(heap.Allocate(97))), 1u);
    EXPECT_EQ(heap.SlabCount(), slabs);
    for (Block& block : blocks)
        if (block.size != 100)
            heap.Free(block.memory, block.size);
    heap.Free(nullptr, 32);
}

TEST(DxfSmallHeap, many_objects_of_one_class_fill_consecutive_slabs) {
    dxfheap::SlabHeap heap;
    const std::size_t perSlab = dxfheap::SlabHeap::kSlabSize / 64;
    std::vector<void*> objects;
    for (std::size_t i = 0; i < perSlab * 3; ++i)
        objects.push_back(heap.Allocate(64));
    // Blocks of 64 bytes fill a slab to its end, so three times perSlab takes exactly three slabs;
    // the second round must live on the freed blocks.
    EXPECT_EQ(heap.SlabCount(), 3u);
    for (void* o : objects)
        heap.Free(o, 64);
    for (std::size_t i = 0; i < perSlab * 3; ++i)
        heap.Allocate(64);
    EXPECT_EQ(heap.SlabCount(), 3u);
}
