// Runs number formatting and parsing in the C locale for the life of the object, whatever locale
// the program set: file formats of the library always use a decimal point.
#pragma once

#include <clocale>
#include <locale.h>

namespace krav {

class CLocaleScope {
public:
    CLocaleScope() {
        m_c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        if (m_c != static_cast<locale_t>(0))
            m_old = uselocale(m_c);
    }
    ~CLocaleScope() {
        if (m_c != static_cast<locale_t>(0)) {
            uselocale(m_old);
            freelocale(m_c);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_c = static_cast<locale_t>(0);
    locale_t m_old = static_cast<locale_t>(0);
};

} // namespace krav
