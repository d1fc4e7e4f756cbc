// The stream through which a BLOB value is handed to the provider: bytes written in, read out in
// order, the object deleting itself when its last reference is released.
#pragma once

#include <cstdint>

#include "platform/sqlce/sqlce_types.h"

namespace SqlCompact {

class BlobStream : public sqlce::SequentialStream {
public:
    BlobStream() = default;
    BlobStream(const BlobStream&) = delete;
    BlobStream& operator=(const BlobStream&) = delete;

    uint32_t AddRef() override { return ++references_; }
    // Deletes the stream when the count reaches 0; the new count.
    uint32_t Release() override;
    // kFalse for a short read, kOk otherwise (0 bytes and kOk past the end).
    sqlce::Result Read(void* buffer, uint32_t count, uint32_t* read) override;
    // kOutOfMemory (and the stream emptied) when the buffer cannot grow.
    sqlce::Result Write(const void* bytes, uint32_t count, uint32_t* written) override;

    uint32_t GetSize() const { return size_; }

private:
    ~BlobStream() override;

    uint8_t* buffer_ = nullptr;
    uint32_t size_ = 0;
    uint32_t readPosition_ = 0;
    uint32_t writePosition_ = 0;
    uint32_t references_ = 1;
};

} // namespace SqlCompact
