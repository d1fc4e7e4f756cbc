// A journal the reader accepts is exactly the text the writer makes of what it read.
#include "app/frame/job_replace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<job_replace::Entry> entries;
    if (job_replace::ParseJournal(text, entries)) {
        if (entries.empty() || job_replace::FormatJournal(entries) != text)
            std::abort();
    } else if (!entries.empty()) {
        std::abort();
    }
    return 0;
}
