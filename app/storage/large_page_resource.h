// A memory resource for the large tables a loaded file keeps (node trees, indexes, slabs): each
// request of 1 MiB or more gets its own anonymous mapping, aligned to 2 MiB and marked for
// transparent huge pages, so that hundreds of megabytes are faulted in 2 MiB at a time instead of
// one 4 KiB page at a time (on a virtualised device each first touch of a page is costly, and a
// load touches every page it fills). Smaller requests go to the upstream resource. Released
// mappings go straight back to the system.
//
// Stateless apart from the upstream, so one object may serve any number of threads.
#pragma once

#include <cstddef>
#include <memory_resource>

class LargePageResource : public std::pmr::memory_resource {
public:
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    // Requests below this go to the upstream.
    static constexpr std::size_t kSmallest = std::size_t(1) << 20;

    explicit LargePageResource(std::pmr::memory_resource* upstream = std::pmr::new_delete_resource())
        : upstream_(upstream) {}

    // The process-wide resource over new and delete.
    static LargePageResource* Instance();

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

    std::pmr::memory_resource* upstream_;
};
