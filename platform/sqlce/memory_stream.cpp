/*
 * Serves a byte string piece by piece through a reference-counted stream, and drains a stream back
 * into a string.
 */
#include "platform/sqlce/memory_stream.h"

#include <cstring>

namespace sqlce {

uint32_t MemoryStream::Release() {
    // The count is kept in a local because the members are gone once the object deletes itself.
    const uint32_t left = --references_;
    if (left == 0)
        delete this;
    return left;
}

Result MemoryStream::Read(void* buffer, uint32_t count, uint32_t* read) {
    if (read != nullptr)
        *read = 0;
    if (buffer == nullptr)
        return kInvalidPointer;
    const size_t n = std::min<size_t>(count, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    if (read != nullptr)
        *read = static_cast<uint32_t>(n);
    // kFalse tells the reader that fewer bytes than asked for were left.
    return n < count ? kFalse : kOk;
}

Result MemoryStream::Write(const void* bytes, uint32_t count, uint32_t* written) {
    if (written != nullptr)
        *written = 0;
    if (bytes == nullptr)
        return kInvalidPointer;
    bytes_.append(static_cast<const char*>(bytes), count);
    if (written != nullptr)
        *written = count;
    return kOk;
}

bool ReadWholeStream(SequentialStream& stream, std::string& bytes) {
    char piece[4096];
    for (;;) {
        uint32_t read = 0;
        const Result result = stream.Read(piece, sizeof piece, &read);
        if (Failed(result) || read > sizeof piece)
            return false;
        bytes.append(piece, read);
        // A short read counts as the end, so exactly 4096 bytes take a second, empty read.
        if (read < sizeof piece)
            return true;
    }
}

} // namespace sqlce
