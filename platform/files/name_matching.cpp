#include "platform/files/name_matching.h"

namespace files {

namespace {

wchar_t FoldChar(wchar_t c) {
    if (c >= L'a' && c <= L'z')
        return c - 0x20;
    if (c < 0x80)
        return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    // Latin Extended-A pairs upper and lower case on neighbouring code points; the parity of the
    // upper case changes at U+0139 and again at U+014A and U+0179.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 0x20;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

bool Match(const wchar_t* p, const wchar_t* pe, const wchar_t* n, const wchar_t* ne) {
    // Iterative glob with one backtrack point: linear enough for file names.
    const wchar_t* starP = nullptr;
    const wchar_t* starN = nullptr;
    while (n != ne) {
        if (p != pe && *p == L'*') {
            starP = ++p;
            starN = n;
        } else if (p != pe && (*p == L'?' || *p == *n)) {
            ++p;
            ++n;
        } else if (starP != nullptr) {
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p != pe && *p == L'*')
        ++p;
    return p == pe;
}

} // namespace

std::wstring FoldCase(const std::wstring& name) {
    std::wstring folded = name;
    for (auto& c : folded)
        c = FoldChar(c);
    return folded;
}

bool MatchesWildcard(const std::wstring& pattern, const std::wstring& name) {
    std::wstring p = FoldCase(pattern);
    std::wstring n = FoldCase(name);
    if (Match(p.data(), p.data() + p.size(), n.data(), n.data() + n.size()))
        return true;
    // "*.*" and "name.*" also match names without an extension, as on the device.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, L".*") == 0 && n.find(L'.') == std::wstring::npos)
        return Match(p.data(), p.data() + p.size() - 2, n.data(), n.data() + n.size());
    return false;
}

} // namespace files
