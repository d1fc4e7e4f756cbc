// The stored time text reader on any text (bytes taken as code units): what it reads is three
// numbers of at most two characters each, and they read back the same from "%d:%d:%d".
#include "app/forms/attribute_text.h"
#include "platform/text/format.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i < size; ++i)
        text += static_cast<wchar_t>(data[i]);
    int h = 0, m = 0, s = 0;
    if (!ReadTimeText(text.c_str(), h, m, s))
        return 0;
    for (int v : {h, m, s})
        if (v < -9 || v > 99)
            std::abort();
    int h2 = 0, m2 = 0, s2 = 0;
    if (!ReadTimeText(text::Format(L"%d:%d:%d", h, m, s).c_str(), h2, m2, s2) || h2 != h || m2 != m || s2 != s)
        std::abort();
    return 0;
}
