/*
 * Keeps a growing block of bytes in memory behind a reference count, with separate positions for
 * reading and writing. Write appends and Read hands out what has been written, each going on where
 * its last call stopped; the last Release deletes the object and its buffer.
 */
#include "app/storage/axf/blob_stream.h"

#include <cstdlib>
#include <cstring>

namespace SqlCompact {

BlobStream::~BlobStream() {
    std::free(buffer_);
}

uint32_t BlobStream::Release() {
    if (references_ != 0)
        --references_;
    if (references_ == 0) {
        delete this;
        return 0;
    }
    return references_;
}

sqlce::Result BlobStream::Read(void* buffer, uint32_t count, uint32_t* read) {
    if (read != nullptr)
        *read = 0;
    if (buffer == nullptr)
        return sqlce::kInvalidPointer;
    if (count == 0)
        return sqlce::kOk;
    const uint32_t left = size_ - readPosition_;
    const uint32_t n = count < left ? count : left;
    if (read != nullptr)
        *read = n;
    if (left == 0)
        return sqlce::kOk;
    std::memcpy(buffer, buffer_ + readPosition_, n);
    readPosition_ += n;
    // Fewer bytes than asked give kFalse: with 10 left, a read of 16 copies 10.
    return n < count ? sqlce::kFalse : sqlce::kOk;
}

sqlce::Result BlobStream::Write(const void* bytes, uint32_t count, uint32_t* written) {
    if (bytes == nullptr)
        return sqlce::kInvalidPointer;
    if (written != nullptr)
        *written = 0;
    if (count == 0)
        return sqlce::kOk;
    // The sum is taken in 64 bits so it cannot wrap. A failed realloc keeps the old block, which
    // is therefore freed below, leaving an empty stream.
    void* grown = static_cast<uint64_t>(size_) + count > UINT32_MAX ? nullptr : std::realloc(buffer_, size_ + count);
    if (grown == nullptr) {
        std::free(buffer_);
        buffer_ = nullptr;
        size_ = readPosition_ = writePosition_ = 0;
        return sqlce::kOutOfMemory;
    }
    buffer_ = static_cast<uint8_t*>(grown);
    std::memcpy(buffer_ + writePosition_, bytes, count);
    writePosition_ += count;
    size_ += count;
    if (written != nullptr)
        *written = count;
    return sqlce::kOk;
}

} // namespace SqlCompact
