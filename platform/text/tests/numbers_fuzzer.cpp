// Feeds arbitrary text to the C-locale number readers and to the scanf-style reader. The narrow and
// wide forms of each reader must agree on the value and on where the number ends, the short forms
// must equal the long ones, and the fixed formats the program reads its files with must store only
// into the arguments given.
#include "platform/text/c_locale.h"
#include "platform/text/parse.h"
#include "platform/text/scan.h"
#include "tests/support/fuzz_check.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using fuzz_support::Check;

bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The readers take zero-terminated text: the input up to its first zero byte.
    const std::string narrow(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    std::wstring wide;
    for (unsigned char c : narrow)
        wide += static_cast<wchar_t>(c);

    const char* end = nullptr;
    const wchar_t* wideEnd = nullptr;
    errno = 0;
    const double value = text::StrToD(narrow.c_str(), &end);
    const bool range = errno == ERANGE;
    Check(end >= narrow.c_str() && end <= narrow.c_str() + narrow.size());
    // The number read is the C library's rounding of the text consumed ("d" exponents as "e"),
    // with its range error.
    if (end != narrow.c_str()) {
        std::string consumed(narrow.c_str(), end);
        for (char& c : consumed)
            if (c == 'd' || c == 'D')
                c = 'e';
        errno = 0;
        Check(Same(strtod_l(consumed.c_str(), nullptr, text::CLocale()), value));
        Check((errno == ERANGE) == range);
    }
    Check(Same(text::StrToD(wide.c_str(), &wideEnd), value));
    Check(wideEnd - wide.c_str() == end - narrow.c_str());
    Check(!std::isnan(value));
    Check(Same(text::Atof(narrow.c_str()), value) && Same(text::Atof(wide.c_str()), value));

    for (int base : {0, 2, 8, 10, 16, 36, 1, 37}) {
        const std::int32_t n = text::StrToL(narrow.c_str(), &end, base);
        Check(end >= narrow.c_str() && end <= narrow.c_str() + narrow.size());
        Check(text::StrToL(wide.c_str(), &wideEnd, base) == n);
        Check(wideEnd - wide.c_str() == end - narrow.c_str());
        if (base == 10) {
            Check(text::Atol(narrow.c_str()) == n && text::Atoi(narrow.c_str()) == n);
            Check(text::Atol(wide.c_str()) == n && text::Atoi(wide.c_str()) == n);
        }
    }

    // The formats of the program's own files, each with exactly its arguments, and sentinels behind
    // the text buffers to show a conversion that writes past its width.
    struct Texts {
        char name[80];
        char guard[8];
    } t{};
    std::memset(t.guard, 0x5A, sizeof t.guard);
    double d[6] = {};
    int i[2] = {};
    text::Scan(narrow.c_str(), "%lf%79s", &d[0], t.name);
    text::Scan(narrow.c_str(), "%d%d%lf%lf%lf%lf", &i[0], &i[1], &d[0], &d[1], &d[2], &d[3]);
    text::Scan(narrow.c_str(), "%79[^,],%lf,%lf", t.name, &d[0], &d[1]);
    struct WideTexts {
        wchar_t name[40];
        char guard[8];
    } w{};
    std::memset(w.guard, 0x5A, sizeof w.guard);
    long long big = 0;
    text::Scan(wide.c_str(), L"%39s %I64d %c", w.name, &big, &w.name[39]);
    text::Scan(wide.c_str(), L"%39[^;];%lf", w.name, &d[4]);
    for (int k = 0; k < 8; ++k)
        Check(t.guard[k] == 0x5A && w.guard[k] == 0x5A);
    return 0;
}
