// Descriptor writes that finish or fail as a whole, shared by the writers of this library.
#pragma once

#include <cstddef>

namespace files {

// Writes every byte, retrying after a signal; false on any error or a write that makes no progress.
bool WriteAll(int fd, const char* data, std::size_t size);

} // namespace files
