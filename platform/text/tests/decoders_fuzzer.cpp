// Feeds arbitrary bytes to every decoder and checks the round trips: decoding never fails, and encoding what was
// decoded gives the bytes back wherever the bytes were valid in their encoding.
#include "platform/text/code_page.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "tests/support/fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Every byte of a single-byte code page decodes, so the round trip is exact for any input.
    for (unsigned page : {text::kCodePage1252, text::kCodePage437}) {
        const auto wide = text::CodePageToWide(page, bytes);
        Check(wide && wide->size() == size);
        bool used = true;
        Check(text::WideToCodePage(page, *wide, '?', &used) == bytes);
        Check(!used);
    }

    // UTF-8: valid input round-trips exactly; any input re-encodes to valid UTF-8 that decodes to the same text.
    const std::wstring fromUtf8 = text::Utf8ToWide(bytes);
    const std::string utf8 = text::WideToUtf8(fromUtf8);
    Check(text::Utf8ToWide(utf8) == fromUtf8);
    if (fromUtf8.find(L'\uFFFD') == std::wstring::npos)
        Check(utf8 == bytes);

    // UTF-16LE keeps unpaired surrogates, so every even-length input round-trips.
    const std::wstring fromUtf16 = text::Utf16LeToWide(bytes);
    const std::string utf16 = text::WideToUtf16Le(fromUtf16);
    if (size % 2 == 0)
        Check(utf16 == bytes);
    Check(text::Utf16Length(fromUtf16) * 2 == utf16.size());

    // Wide text of any origin must survive the narrow encoders without harm.
    bool used = false;
    const std::string ansi = text::WideToAnsi(fromUtf16, '?', &used);
    Check(ansi.size() <= fromUtf16.size());
    return 0;
}
