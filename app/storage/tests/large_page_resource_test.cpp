/*
 * Checks a memory resource that serves large requests itself on huge page bounds and hands small
 * ones to an upstream resource. A counting upstream stands under it, so the first test can tell
 * from the counter which way a request went. Both tests end by comparing releases with
 * allocations, which shows that the upstream got back as many blocks as it gave.
 */
#include "app/storage/large_page_resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Counts what reaches the upstream.
class CountingResource : public std::pmr::memory_resource {
public:
    int allocations = 0;
    int releases = 0;

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        ++allocations;
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) override {
        ++releases;
        std::pmr::new_delete_resource()->deallocate(memory, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

TEST(LargePageResourceTest, large_requests_are_mapped_on_huge_page_bounds_and_small_ones_go_upstream) {
    CountingResource upstream;
    LargePageResource resource(&upstream);
    // The sizes lie on both sides of the border: kSmallest - 1 still counts one upstream
    // allocation, kSmallest counts none. The last size is no multiple of the huge page.
    const struct {
        std::size_t bytes;
        bool upstream;
    } cases[] = {{16, true}, {LargePageResource::kSmallest - 1, true}, {LargePageResource::kSmallest, false},
                 {3 * LargePageResource::kHugePage + 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The counter runs on across the cases, so the difference belongs to this request alone.
        const int before = upstream.allocations;
        auto* memory = static_cast<unsigned char*>(resource.allocate(c.bytes, 16));
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(upstream.allocations - before, c.upstream ? 1 : 0);
        if (!c.upstream) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % LargePageResource::kHugePage, 0u);
        }
        // Every byte is there and writable, the last one included.
        std::memset(memory, 0xA5, c.bytes);
        EXPECT_EQ(memory[c.bytes - 1], 0xA5);
        resource.deallocate(memory, c.bytes, 16);
    }
    EXPECT_EQ(upstream.releases, upstream.allocations);
}

TEST(LargePageResourceTest, tables_keep_their_contents_while_they_outgrow_the_upstream) {
    CountingResource upstream;
    LargePageResource resource(&upstream);
    {
        // A growing index moves from upstream memory into mappings and between mappings.
        std::pmr::vector<std::int64_t> index(&resource);
        for (std::int64_t i = 0; i < 1000000; ++i)
            index.push_back(i * 3);
        // The step reads 101 of the million elements, from index 0 to 997300.
        for (std::int64_t i = 0; i < 1000000; i += 9973)
            ASSERT_EQ(index[static_cast<std::size_t>(i)], i * 3);
        // An arena over the resource: its later buffers are mappings.
        std::pmr::monotonic_buffer_resource arena(LargePageResource::kHugePage, &resource);
        std::pmr::vector<std::pmr::vector<int>> rows(&arena);
        for (int i = 0; i < 20000; ++i)
            rows.emplace_back(100, i);
        EXPECT_EQ(rows[19999][99], 19999);
    }
    // The vectors and the arena are gone by here; inside the block they would still hold memory.
    EXPECT_EQ(upstream.releases, upstream.allocations);
    // Equal resources may free each other's memory, so two over one upstream have to compare
    // equal.
    EXPECT_TRUE(resource.is_equal(LargePageResource(&upstream)));
    EXPECT_FALSE(resource.is_equal(upstream));
}

} // namespace
