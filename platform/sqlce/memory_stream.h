// The provider's stream of one long value read from a row: a copy of the bytes, read in order.
#pragma once

#include <atomic>
#include <string>

#include "platform/sqlce/sqlce_types.h"

namespace sqlce {

class MemoryStream : public SequentialStream {
public:
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override;
    Result Read(void* buffer, uint32_t count, uint32_t* read) override;
    Result Write(const void* bytes, uint32_t count, uint32_t* written) override;

private:
    std::string bytes_;
    size_t position_ = 0;
    std::atomic<uint32_t> references_{1};
};

// Reads a stream to its end; false when a read fails.
bool ReadWholeStream(SequentialStream& stream, std::string& bytes);

} // namespace sqlce
