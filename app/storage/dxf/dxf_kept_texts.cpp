/*
 * Stores an object's text groups back to back in one block and finds them by walking it from entry
 * to entry. Entries carry no index or stored length, so a search costs time in proportion to the
 * bytes passed. Builder gathers entries during reading and Assign takes them over; Set changes a
 * single text. Both end in Replace, which swaps in a whole new block, so pointers from Find or
 * Next do not outlast a successful change.
 */
#include "app/storage/dxf/dxf_kept_texts.h"

#include "app/storage/dxf/dxf_memory_pool.h"
#include "app/storage/dxf/dxf_small_heap.h"

#include <cstring>
#include <limits>

// Each entry is the group code in two bytes (low byte first) and the text with its terminator.
namespace {

constexpr std::size_t kCodeBytes = 2;

// The casts keep bytes of 0x80 and above from turning negative where char is signed. Code 330 is
// stored as 0x4A, 0x01 and comes back as 74 + 256.
int CodeAt(const char* entry) {
    return static_cast<unsigned char>(entry[0]) | static_cast<unsigned char>(entry[1]) << 8;
}

const char* NextEntry(const char* entry) {
    return entry + kCodeBytes + std::strlen(entry + kCodeBytes) + 1;
}

// The length excludes the terminator, so `to` needs length + 3 bytes. Only the low 16 bits of the
// code are kept.
void PutEntry(char* to, int groupCode, const char* text, std::size_t length) {
    to[0] = static_cast<char>(groupCode & 0xff);
    to[1] = static_cast<char>((groupCode >> 8) & 0xff);
    std::memcpy(to + kCodeBytes, text, length + 1);
}

} // namespace

void DxfKeptTexts::Builder::Append(int groupCode, const char* text) {
    std::size_t length = std::strlen(text);
    std::size_t size = size_ + kCodeBytes + length + 1;
    if (spill_.empty() && size > kLocal)
        spill_.assign(local_, local_ + size_);
    if (!spill_.empty()) {
        spill_.resize(size);
        PutEntry(spill_.data() + size_, groupCode, text, length);
    } else {
        PutEntry(local_ + size_, groupCode, text, length);
    }
    size_ = size;
}

const char* DxfKeptTexts::Find(int groupCode, int index) const {
    // The index drops only on entries of the wanted code, as && skips the decrement elsewhere.
    // With codes 330, 5, 330 and index 1, the third entry is returned.
    for (const char* entry = data_; entry != nullptr && entry < data_ + size_; entry = NextEntry(entry))
        if (CodeAt(entry) == groupCode && index-- == 0)
            return entry + kCodeBytes;
    return nullptr;
}

const char* DxfKeptTexts::Next(int groupCode, const char* after) const {
    // `after` must be the start of a text, as the byte past its terminator is taken for the next
    // entry. Going through a code this way is one pass, where Find with a rising index starts over
    // each time.
    const char* entry = after != nullptr ? after + std::strlen(after) + 1 : data_;
    for (; entry != nullptr && entry < data_ + size_; entry = NextEntry(entry))
        if (CodeAt(entry) == groupCode)
            return entry + kCodeBytes;
    return nullptr;
}

int DxfKeptTexts::Count(int groupCode) const {
    int count = 0;
    for (const char* entry = data_; entry != nullptr && entry < data_ + size_; entry = NextEntry(entry))
        count += CodeAt(entry) == groupCode ? 1 : 0;
    return count;
}

bool DxfKeptTexts::Set(int groupCode, const char* text, int index, DxfMemoryPool* pool) {
    if (text == nullptr)
        text = "";
    const char* old = Find(groupCode, index);
    std::size_t length = std::strlen(text);
    std::size_t oldEntry = old != nullptr ? kCodeBytes + std::strlen(old) + 1 : 0;
    std::size_t size = size_ - oldEntry + kCodeBytes + length + 1;
    // The text may be one of this object's own, so the new block is built before the old one goes.
    std::vector<char> entries(size);
    // Without an old entry this is the end of the block, so any index past the last appends just
    // one. Replacing a 3-character text at offset 6 of 20 bytes by 5 characters gives 22 bytes: 6
    // before it, 8 for the new entry and the 8 that followed.
    std::size_t at = old != nullptr ? static_cast<std::size_t>(old - kCodeBytes - data_) : size_;
    if (at > 0)
        std::memcpy(entries.data(), data_, at);
    PutEntry(entries.data() + at, groupCode, text, length);
    if (size_ > at + oldEntry)
        std::memcpy(entries.data() + at + kCodeBytes + length + 1, data_ + at + oldEntry, size_ - at - oldEntry);
    return Replace(entries.data(), size, pool);
}

bool DxfKeptTexts::Assign(const Builder& builder, DxfMemoryPool* pool) {
    return Replace(builder.Data(), builder.Size(), pool);
}

bool DxfKeptTexts::Replace(const char* entries, std::size_t size, DxfMemoryPool* pool) {
    // size_ has 32 bits, so a larger block is refused before anything changes.
    if (size > std::numeric_limits<std::uint32_t>::max())
        return false;
    char* data = nullptr;
    if (size > 0) {
        data = static_cast<char*>(pool != nullptr ? pool->Allocate(size, 1) : dxfheap::Allocate(size));
        if (data == nullptr)
            return false;
        std::memcpy(data, entries, size);
    }
    // The old block goes only after the new one is allocated and filled, so a failure leaves the
    // old entries in place.
    Release();
    data_ = data;
    size_ = static_cast<std::uint32_t>(size);
    heap_ = data != nullptr && pool == nullptr;
    return true;
}

void DxfKeptTexts::Release() {
    // Only blocks from dxfheap are freed here; one from a pool is left to that pool. Free needs
    // the size, so size_ is cleared afterwards.
    if (heap_)
        dxfheap::Free(data_, size_);
    data_ = nullptr;
    size_ = 0;
    heap_ = false;
}
