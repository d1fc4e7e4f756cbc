/*
 * Switches a thread to one shared C locale and back, so nested scopes must end in reverse order.
 */
#include "platform/text/c_locale.h"

namespace text {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

CLocaleScope::CLocaleScope() : previous_(uselocale(CLocale())) {}

CLocaleScope::~CLocaleScope() {
    uselocale(previous_);
}

} // namespace text
