#include "platform/text/lower_case.h"

#include <locale.h>
#include <wctype.h>

namespace text {

namespace {

// The Unicode case tables of glibc's C.UTF-8; null where it is not there (ASCII only then).
locale_t UnicodeCtype() {
    static const locale_t unicode = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l != static_cast<locale_t>(0) ? l : newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    }();
    return unicode;
}

} // namespace

std::wstring LowerCase(std::wstring_view in) {
    std::wstring out(in);
    const locale_t unicode = UnicodeCtype();
    for (wchar_t& c : out) {
        if (unicode != static_cast<locale_t>(0))
            c = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), unicode));
        else if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

} // namespace text
