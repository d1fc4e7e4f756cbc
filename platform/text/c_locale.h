// The C locale for number formatting and parsing, whatever locale the user runs the program in.
#pragma once

#include <locale.h>

namespace text {

// The C locale object, created once for the process.
locale_t CLocale();

// Puts the calling thread in the C locale for the scope's lifetime (uselocale), so the C library's own printf and
// scanf families read and write "." as the decimal point; other threads are unaffected.
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

} // namespace text
